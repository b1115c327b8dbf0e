#!/usr/bin/env python3
"""Draws the default picture (picture.png): a soft grey rounded tile with a simple landscape sign.

Run from this folder: python3 make_picture.py. Uses only the standard library.
"""
import struct
import zlib

SIZE = 256
SAMPLES = 4  # per axis, for smooth edges

BACKGROUND = (0, 0, 0, 0)
TILE = (226, 230, 236)
FRAME = (196, 203, 213)
SUN = (250, 214, 120)
HILL_BACK = (164, 176, 194)
HILL_FRONT = (132, 146, 168)


def inside_rounded(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def colour_at(x, y):
    """Colour of one sample point, or None outside the tile."""
    if not inside_rounded(x, y, 8, 8, 248, 248, 40):
        return None
    if not inside_rounded(x, y, 16, 16, 240, 240, 32):
        return FRAME
    # Inner picture area: the sun, then two hills in front of it.
    if inside_rounded(x, y, 52, 60, 204, 196, 14):
        if (x - 160) ** 2 + (y - 96) ** 2 <= 18 ** 2:
            colour = SUN
        else:
            colour = TILE
        if y >= 196 - 0.9 * (x - 52) and y >= 196 - 0.9 * (204 - x) - 10 and y > 120:
            colour = HILL_BACK
        if y >= 150 + abs(x - 100) * 0.55:
            colour = HILL_FRONT
        return colour
    return TILE


def pixel(px, py):
    total = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            if c is None:
                continue
            total[0] += c[0]
            total[1] += c[1]
            total[2] += c[2]
            total[3] += 255
    n = SAMPLES * SAMPLES
    alpha = total[3] / n
    if alpha == 0:
        return BACKGROUND
    covered = total[3] / 255
    return (round(total[0] / covered), round(total[1] / covered), round(total[2] / covered),
            round(alpha))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # no filter
        for x in range(SIZE):
            rows.extend(pixel(x, y))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open("picture.png", "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
