#!/usr/bin/env python3
"""Draws the application icons (a ring with a tail on a dark rounded square). Run by hand when
the art changes: python3 make-icons.py"""
import math
import struct
import zlib


def pixel(x, y, size):
    # Work in a unit square with 4x4 supersampling for smooth edges.
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(4):
        for sx in range(4):
            u = (x + (sx + 0.5) / 4) / size
            v = (y + (sy + 0.5) / 4) / size
            r, g, b, a = sample(u, v)
            acc[0] += r * a
            acc[1] += g * a
            acc[2] += b * a
            acc[3] += a
    if acc[3] == 0:
        return (0, 0, 0, 0)
    return tuple(round(c / acc[3]) for c in acc[:3]) + (round(acc[3] / 16 * 255),)


def sample(u, v):
    # Rounded square background.
    m, rad = 0.04, 0.2
    dx = max(abs(u - 0.5) - (0.5 - m - rad), 0)
    dy = max(abs(v - 0.5) - (0.5 - m - rad), 0)
    if math.hypot(dx, dy) > rad:
        return (0, 0, 0, 0)
    d = math.hypot(u - 0.47, v - 0.47)
    ring = 0.19 <= d <= 0.29
    tail = abs((u - 0.5) - (v - 0.5)) < 0.06 and 0.58 < u < 0.78 and 0.58 < v < 0.78
    if ring or tail:
        return (74, 208, 180, 1)
    return (11, 21, 29, 1)


def png(size):
    rows = b"".join(
        b"\0" + bytes(c for x in range(size) for c in pixel(x, y, size)) for y in range(size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    images = {size: png(size) for size in (32, 128, 256)}
    open("32x32.png", "wb").write(images[32])
    open("128x128.png", "wb").write(images[128])
    open("128x128@2x.png", "wb").write(images[256])
    # ICO with PNG entries.
    entries = [(32, images[32]), (128, images[128]), (256, images[256])]
    offset = 6 + 16 * len(entries)
    ico = struct.pack("<HHH", 0, 1, len(entries))
    for size, data in entries:
        ico += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    ico += b"".join(data for _, data in entries)
    open("icon.ico", "wb").write(ico)
    # ICNS with PNG entries (ic07: 128, ic08: 256, icp5: 32).
    body = b""
    for kind, size in ((b"icp5", 32), (b"ic07", 128), (b"ic08", 256)):
        body += kind + struct.pack(">I", 8 + len(images[size])) + images[size]
    open("icon.icns", "wb").write(b"icns" + struct.pack(">I", 8 + len(body)) + body)


main()
