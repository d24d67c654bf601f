#!/usr/bin/env python3
"""Writes resources/Tavrelle.ico (green text lines on black, 32x32 and 16x16)
and resources/Hand.cur (a 32x32 monochrome pointing hand, hot spot (6, 0)).
The files are committed; run this only to change the pictures."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "..", "resources")


def icon_image(size):
    # Rows of "text": (row, first column, length) in a 16-unit grid.
    lines = [(3, 2, 9), (5, 2, 12), (7, 4, 7), (9, 4, 10), (11, 2, 5), (13, 2, 11)]
    scale = size // 16
    green = (0x00, 0xC8, 0x00)
    pixels = [[(0, 0, 0)] * size for _ in range(size)]
    for row, col, length in lines:
        for y in range(row * scale, row * scale + max(1, scale // 2) + (scale > 1)):
            for x in range(col * scale, (col + length) * scale):
                pixels[y][x] = green
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, 255)) for y in reversed(range(size)) for (r, g, b) in pixels[y])
    and_mask = bytes(((size + 31) // 32) * 4 * size)
    return header + xor + and_mask


def write_ico(path):
    images = [(32, icon_image(32)), (16, icon_image(16))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


# "X" black outline, "o" white fill, "." transparent. The hot spot (6, 0) is the
# left pixel of the rounded fingertip, so the pointer clicks where the finger ends.
HAND = """
......XX........................
.....XooX.......................
.....XooX.......................
.....XooX.......................
.....XooX.......................
.....XooXXX.....................
.....XooXooXXX..................
.....XooXooXooXXX...............
.....XooXooXooXooX..............
.XX..XooXooXooXooX..............
XooX.XooXooXooXooX..............
XoooXXoooooooooooX..............
.XoooXoooooooooooX..............
.XoooooooooooooooX..............
..XooooooooooooooX..............
..XooooooooooooooX..............
...XoooooooooooooX..............
...XooooooooooooX...............
....XoooooooooooX...............
....XoooooooooooX...............
.....XooooooooooX...............
.....XXXXXXXXXXXX...............
"""


def write_cur(path, hot_x, hot_y):
    rows = [r for r in HAND.strip().splitlines()]
    rows += ["." * 32] * (32 - len(rows))
    stride = 4
    xor = bytearray()
    and_mask = bytearray()
    for row in reversed(rows):
        x_bits = a_bits = 0
        for ch in row:
            x_bits = (x_bits << 1) | (1 if ch == "o" else 0)
            a_bits = (a_bits << 1) | (1 if ch == "." else 0)
        xor += x_bits.to_bytes(stride, "big")
        and_mask += a_bits.to_bytes(stride, "big")
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    data = header + palette + bytes(xor) + bytes(and_mask)
    out = struct.pack("<HHH", 0, 2, 1)
    out += struct.pack("<BBBBHHII", 32, 32, 2, 0, hot_x, hot_y, len(data), 6 + 16)
    out += data
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    write_ico(os.path.join(RES, "Tavrelle.ico"))
    write_cur(os.path.join(RES, "Hand.cur"), 6, 0)
