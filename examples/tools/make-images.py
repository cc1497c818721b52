#!/usr/bin/python3
"""Draws the pictures of the example site: img/logo.png and img/photo.gif.

Only the Python standard library is used: PNG through zlib, GIF through a
small LZW encoder that clears its table before the code width would grow.
Run it again to write the same bytes:

    /usr/bin/python3 examples/tools/make-images.py examples/site/img
"""

import math
import os
import struct
import sys
import zlib


def png(width, height, pixel):
    """A truecolour PNG; pixel(x, y) gives (r, g, b)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def gif(width, height, palette, index):
    """A GIF89a with up to 128 colours; index(x, y) gives the palette index."""
    assert len(palette) <= 128
    colours = palette + [(0, 0, 0)] * (128 - len(palette))
    min_code_size = 7
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width_bits = min_code_size + 1
    # Every literal adds one table entry in the decoder; clearing before the
    # table reaches 256 entries keeps every code 8 bits wide.
    codes = [clear]
    since_clear = 0
    for y in range(height):
        for x in range(width):
            if since_clear == 125:
                codes.append(clear)
                since_clear = 0
            codes.append(index(x, y))
            since_clear += 1
    codes.append(end)
    packed = bytearray()
    bits = value = 0
    for code in codes:
        value |= code << bits
        bits += width_bits
        while bits >= 8:
            packed.append(value & 0xFF)
            value >>= 8
            bits -= 8
    if bits:
        packed.append(value & 0xFF)
    blocks = bytearray()
    for start in range(0, len(packed), 255):
        piece = packed[start:start + 255]
        blocks.append(len(piece))
        blocks.extend(piece)
    blocks.append(0)
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0xF6, 0, 0)  # global table of 128
    for r, g, b in colours:
        out += bytes((r, g, b))
    out += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
    out.append(min_code_size)
    out += blocks
    out.append(0x3B)
    return bytes(out)


def logo_pixel(x, y):
    """A blue badge with a white Z."""
    width, height = 96, 32
    inside = 4 <= x < width - 4 and 4 <= y < height - 4
    if not inside:
        return (255, 255, 255)
    zx, zy = x - 36, y - 8
    on_z = 0 <= zx < 24 and 0 <= zy < 16 and (
        zy < 3 or zy >= 13 or abs((15 - zy) * 24 / 16 - zx) < 2.5)
    if on_z:
        return (255, 255, 255)
    shade = 40 + y * 3
    return (20, 60 + shade // 2, 120 + shade)


def photo_palette():
    sky = [(70 + i * 6, 120 + i * 4, 200 + i) for i in range(24)]
    hills = [(30 + i * 3, 100 + i * 5, 40 + i * 2) for i in range(24)]
    return sky + hills + [(250, 210, 60), (255, 240, 150)]


def photo_index(x, y):
    """A sun over two hills."""
    width, height = 160, 100
    sun = math.hypot(x - 118, y - 28)
    if sun < 12:
        return 48
    if sun < 15:
        return 49
    hill = min(70 - 18 * math.sin(x / 25.0), 82 - 12 * math.cos(x / 17.0 + 1))
    if y > hill:
        return 24 + min(23, int((y - hill) / 2))
    return min(23, y * 24 // height)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "img"
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "logo.png"), "wb") as f:
        f.write(png(96, 32, logo_pixel))
    with open(os.path.join(folder, "photo.gif"), "wb") as f:
        f.write(gif(160, 100, photo_palette(), photo_index))
    return 0


if __name__ == "__main__":
    sys.exit(main())
