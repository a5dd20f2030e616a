#!/usr/bin/env python3
"""Draws the web page's app icons (app/web/icon-192.png, icon-512.png): the house on the moor at
night, one window lit. Run it again after changing the drawing; the PNGs are committed.

usage: make_icons.py OUTPUT_FOLDER
"""
import os
import struct
import sys
import zlib


def pixel(x, y):
    """The colour at (x, y) in a unit square, y down."""
    sky_top, sky_low = (14, 18, 32), (44, 52, 70)
    t = y
    r, g, b = (int(a + (c - a) * t) for a, c in zip(sky_top, sky_low))
    # The moor: a low hill across the bottom.
    if y > 0.78 - 0.05 * (1 - (2 * x - 1) ** 2):
        return (20, 24, 20)
    # The house: walls, then a roof; a lit window.
    if 0.30 <= x <= 0.70 and 0.50 <= y <= 0.80:
        if 0.54 <= x <= 0.64 and 0.58 <= y <= 0.68:
            return (238, 196, 96)
        return (8, 9, 12)
    if 0.26 <= x <= 0.74 and y <= 0.50 and y >= 0.30 + abs(x - 0.5) * 0.85:
        return (8, 9, 12)
    return (r, g, b)


def png(size):
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            row.extend(pixel((i + 0.5) / size, (j + 0.5) / size))
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for size in (192, 512):
        with open(os.path.join(sys.argv[1], "icon-%d.png" % size), "wb") as out:
            out.write(png(size))


if __name__ == "__main__":
    main()
