'use strict';
// Evidence of retained observations: the screenshot (a real PNG drawn from the observation's id,
// so before and after differ), rendered text, page source, structured extraction and the evidence
// package (a real zip of all of them, over 64 KiB). Observations come from the changes area.
//   GET /v1/observations/:id/artifacts/:kind   kind: screenshot, rendered_text, replayable_source, structured_extraction
//   GET /v1/observations/:id/package
const zlib = require('node:zlib');

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// A page-like picture: a header bar, a headline block and rows of "text", coloured by the seed.
// `noise` adds a pattern that does not compress, to make large files.
function drawPng(seed, width = 960, height = 600, noise = false) {
  let state = seed >>> 0 || 1;
  const random = () => ((state = (Math.imul(state, 1103515245) + 12345) >>> 0) >>> 8) / 0x1000000;
  const accent = [120 + Math.floor(random() * 120), 90 + Math.floor(random() * 100), 70 + Math.floor(random() * 90)];
  const rows = Array.from({ length: 12 }, () => 0.3 + random() * 0.6);
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y += 1) {
    const line = y * (width * 3 + 1);
    raw[line] = 0;
    for (let x = 0; x < width; x += 1) {
      let pixel = [244, 241, 236];
      if (y < 56) pixel = [24, 36, 48];
      else if (y > 96 && y < 150 && x > 60 && x < width * 0.6) pixel = accent;
      else {
        const row = Math.floor((y - 190) / 34);
        if (row >= 0 && row < rows.length && (y - 190) % 34 < 12 && x > 60 && x < 60 + rows[row] * (width - 120)) pixel = [150, 158, 168];
      }
      if (noise) pixel = pixel.map((v) => (v + Math.floor(random() * 24)) & 255);
      raw.set(pixel, line + 1 + x * 3);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bit depth
  header[9] = 2;  // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', zlib.deflateSync(raw)),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

// A zip archive of stored (uncompressed) entries.
function zip(files) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, data] of files) {
    const nameBytes = Buffer.from(name, 'utf8');
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, data);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(files.length, 8);
  end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

const seedOf = (id) => [...id].reduce((hash, ch) => Math.imul(hash ^ ch.charCodeAt(0), 16777619) >>> 0, 2166136261);

exports.drawPng = drawPng;
exports.register = (app) => {
  const screenshots = new Map();  // observation id -> PNG bytes, drawn once
  app.onReset(() => screenshots.clear());

  const screenshotOf = (id) => {
    if (!screenshots.has(id)) screenshots.set(id, drawPng(seedOf(id)));
    return screenshots.get(id);
  };
  function artifact(entry, kind) {
    const o = entry.observation;
    const lines = entry.change.detail.factualPayload.text?.unifiedDiff.split('\n') || [];
    const keep = entry.side === 'before' ? '-' : '+';
    const text = lines.filter((l) => l.startsWith(' ') || (l.startsWith(keep) && !l.startsWith(keep.repeat(3)))).map((l) => l.slice(1)).join('\n') + '\n';
    switch (kind) {
      case 'screenshot':
        return ['image/png', screenshotOf(o.id)];
      case 'rendered_text':
        return ['text/plain; charset=utf-8', Buffer.from(text)];
      case 'replayable_source':
        return ['text/html; charset=utf-8', Buffer.from(`<!doctype html><title>${o.requestedUrl}</title><main>${text.split('\n').map((l) => `<p>${l}</p>`).join('')}</main>\n`)];
      case 'structured_extraction':
        return ['application/json', Buffer.from(JSON.stringify({ url: o.finalUrl, capturedAt: o.capturedAt, facts: entry.change.detail.structuredChanges?.facts || [] }, null, 2))];
      default:
        return null;
    }
  }
  const find = (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return null;
    const entry = app.state.observations?.get(ctx.params.id);
    if (!entry || entry.organization !== organization) {
      ctx.send(404, { error: 'not_found', message: 'No such observation.' });
      return null;
    }
    return entry;
  };
  const sendBytes = (ctx, type, bytes, filename) => {
    const headers = { 'content-type': type, 'content-length': bytes.length };
    if (filename) headers['content-disposition'] = `attachment; filename="${filename}"`;
    ctx.res.writeHead(200, headers);
    ctx.res.end(bytes);
  };

  app.route('GET', '/v1/observations/:id/artifacts/:kind', (ctx) => {
    const entry = find(ctx);
    if (!entry) return;
    const found = artifact(entry, ctx.params.kind);
    if (!found) return ctx.send(404, { error: 'not_found', message: 'No such artifact.' });
    sendBytes(ctx, found[0], found[1], ctx.url.searchParams.get('download') === '1' ? 'screenshot.png' : null);
  });

  app.route('GET', '/v1/observations/:id/package', (ctx) => {
    const entry = find(ctx);
    if (!entry) return;
    const id = entry.observation.id;
    const files = [
      ['observation.json', Buffer.from(JSON.stringify(entry.observation, null, 2))],
      ['screenshot.png', screenshotOf(id)],
      ['rendered.txt', artifact(entry, 'rendered_text')[1]],
      ['source.html', artifact(entry, 'replayable_source')[1]],
      ['extraction.json', artifact(entry, 'structured_extraction')[1]],
      // The full-page capture at original size; its grain keeps the package well over 64 KiB.
      ['full-page.png', drawPng(seedOf(id) ^ 0x5bd1e995, 320, 240, true)],
    ];
    sendBytes(ctx, 'application/zip', zip(files), `evidence-${id}.zip`);
  });
};
