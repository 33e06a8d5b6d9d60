// Draws the interface's three pictures as PNG files. Run by hand when the art changes:
//   node scripts/make-art.mjs
// The logo's name is set in DejaVu Sans Bold (fonts-dejavu-core) by ImageMagick's convert.
import { execFileSync } from 'node:child_process';
import { deflateSync } from 'node:zlib';
import { writeFileSync } from 'node:fs';

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
function png(width, height, pixel) {
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (width * 4 + 1);
    rows[row] = 0;
    for (let x = 0; x < width; x++) {
      const [r, g, b, a] = pixel(x, y);
      rows.set([r, g, b, a], row + 1 + x * 4);
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const sand = [210, 186, 151];
const mist = [232, 235, 239];
const clamp = (v) => Math.max(0, Math.min(255, Math.round(v)));
const cover = (d) => clamp((0.5 - d) * 255 + 127.5); // anti-aliased edge, d = signed distance

// The mark: a ring with a notch and three rising bars, the "remembered" changes.
function mark(x, y, cx, cy, r) {
  const d = Math.hypot(x - cx, y - cy);
  const ring = Math.abs(d - r) - r * 0.12;
  const angle = Math.atan2(y - cy, x - cx);
  const notch = angle > -0.5 && angle < 0.15;
  let a = notch ? 0 : cover(ring);
  let colour = mist;
  for (let i = 0; i < 3; i++) {
    const bx = cx - r * 0.45 + i * r * 0.38;
    const top = cy + r * 0.35 - i * r * 0.3;
    const inside = Math.max(Math.abs(x - bx) - r * 0.1, top - y, y - (cy + r * 0.45));
    const bar = cover(inside);
    if (bar > a) {
      a = bar;
      colour = sand;
    }
  }
  return [...colour, a];
}

// The name beside the mark, as 8-bit coverage of one row after another: its letters are 82 pixels
// tall on a baseline at 252, so the name sits level with the ring and inside the header's crop.
const nameLeft = 330;
const nameWidth = 600;
const logoHeight = 410;
const nameCoverage = execFileSync(
  'convert',
  [
    ...['-size', `${nameWidth}x${logoHeight}`, 'xc:black', '-fill', 'white'],
    ...['-font', '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf', '-pointsize', '112', '-kerning', '-2'],
    ...['-annotate', '+0+252', 'Quorvane', '-depth', '8', 'gray:-'],
  ],
  { maxBuffer: nameWidth * logoHeight * 2 },
);
if (nameCoverage.length !== nameWidth * logoHeight) throw new Error('convert did not draw the name');

writeFileSync(
  new URL('../src/assets/quorvane-logo-light.png', import.meta.url),
  png(960, logoHeight, (x, y) => {
    if (x < 330) return mark(x, y, 190, 205, 100);
    const inName = x >= nameLeft && x < nameLeft + nameWidth;
    return [...mist, inName ? nameCoverage[y * nameWidth + x - nameLeft] : 0];
  }),
);

writeFileSync(
  new URL('../src/assets/quorvane-favicon.png', import.meta.url),
  png(256, 256, (x, y) => {
    const [r, g, b, a] = mark(x, y, 128, 128, 88);
    const corner = Math.max(Math.abs(x - 127.5) - 96, Math.abs(y - 127.5) - 96, 0);
    const tile = corner > 32 ? 0 : cover(corner - 32);
    if (tile === 0) return [0, 0, 0, 0];
    const t = a / 255;
    return [clamp(11 + (r - 11) * t), clamp(21 + (g - 21) * t), clamp(29 + (b - 29) * t), tile];
  }),
);

// The frame's background: PNG bytes, stored under a .webp name on purpose.
writeFileSync(
  new URL('../src/assets/quorvane-hero.webp', import.meta.url),
  png(1672, 941, (x, y) => {
    const glow = Math.exp(-(((x - 1180) / 620) ** 2 + ((y - 170) / 360) ** 2));
    const dusk = Math.exp(-(((x - 300) / 700) ** 2 + ((y - 900) / 400) ** 2));
    const wave = 0.5 + 0.5 * Math.sin(x / 90 + Math.sin(y / 140) * 2);
    const ridge = Math.abs(y - (520 + 60 * Math.sin(x / 210))) < 1.5 ? 0.25 : 0;
    return [
      clamp(11 + 60 * glow + 30 * dusk + 6 * wave + 40 * ridge),
      clamp(21 + 48 * glow + 14 * dusk + 6 * wave + 36 * ridge),
      clamp(29 + 34 * glow + 10 * dusk + 8 * wave + 30 * ridge),
      255,
    ];
  }),
);
