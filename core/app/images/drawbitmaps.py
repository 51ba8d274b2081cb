#!/usr/bin/env python3
"""Draws the two 16x16 bitmaps of the context menu: AppIcon.bmp (two pages side by side, the
program's sign) and Stop.bmp (a red octagon with a white bar). Run it in this folder."""
import struct

def write_bmp(name, pixels):
    height = len(pixels)
    width = len(pixels[0])
    stride = (width * 3 + 3) & ~3
    data = b""
    for row in reversed(pixels):  # bottom row first
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        data += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(name, "wb") as f:
        f.write(header + info + data)

WHITE = (255, 255, 255)
LINE = (70, 70, 70)
BLUE = (42, 106, 179)
ORANGE = (214, 120, 30)

def app_icon():
    px = [[WHITE] * 16 for _ in range(16)]
    for (x0, ink) in ((1, BLUE), (9, ORANGE)):
        for y in range(2, 14):
            for x in range(x0, x0 + 6):
                edge = y in (2, 13) or x in (x0, x0 + 5)
                px[y][x] = LINE if edge else WHITE
        for y in (5, 7, 9, 11):
            for x in range(x0 + 1, x0 + 5):
                px[y][x] = ink
    return px

def stop():
    red = (200, 30, 30)
    px = [[WHITE] * 16 for _ in range(16)]
    for y in range(16):
        for x in range(16):
            cx, cy = abs(x - 7.5), abs(y - 7.5)
            if cx <= 7 and cy <= 7 and cx + cy <= 10.5:
                px[y][x] = red
    for y in (7, 8):
        for x in range(3, 13):
            px[y][x] = WHITE
    return px

write_bmp("AppIcon.bmp", app_icon())
write_bmp("Stop.bmp", stop())
