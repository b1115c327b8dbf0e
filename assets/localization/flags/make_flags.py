#!/usr/bin/env python3
"""Draws the language pictures of the language drop-down: en.png, es.png, de.png and other.png.

Simple flat flags on rounded tiles (96 x 64). Run from this folder: python3 make_flags.py.
Uses only the standard library.
"""
import math
import struct
import zlib

WIDTH, HEIGHT = 96, 64
RADIUS = 9
SAMPLES = 4  # per axis, for smooth edges

BLUE = (1, 33, 105)
RED = (200, 16, 46)
WHITE = (255, 255, 255)
SPAIN_RED = (198, 11, 30)
SPAIN_YELLOW = (255, 196, 0)
GERMAN_BLACK = (0, 0, 0)
GERMAN_RED = (221, 0, 0)
GERMAN_GOLD = (255, 206, 0)
TILE = (214, 224, 236)
GLOBE = (63, 114, 175)
GLOBE_LINE = (214, 224, 236)


def inside_rounded(x, y):
    cx = min(max(x, RADIUS), WIDTH - RADIUS)
    cy = min(max(y, RADIUS), HEIGHT - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def distance_to_diagonal(x, y, flip):
    # Distance from the line through the tile's opposite corners.
    x0, y0, x1, y1 = (0, 0, WIDTH, HEIGHT) if not flip else (0, HEIGHT, WIDTH, 0)
    dx, dy = x1 - x0, y1 - y0
    return abs(dy * (x - x0) - dx * (y - y0)) / math.hypot(dx, dy)


def english(x, y):
    cx, cy = WIDTH / 2, HEIGHT / 2
    if abs(x - cx) <= 5 or abs(y - cy) <= 5:
        return RED
    if abs(x - cx) <= 10 or abs(y - cy) <= 10:
        return WHITE
    for flip in (False, True):
        d = distance_to_diagonal(x, y, flip)
        if d <= 2.5:
            return RED
        if d <= 7:
            return WHITE
    return BLUE


def spanish(x, y):
    return SPAIN_YELLOW if HEIGHT / 4 <= y < HEIGHT * 3 / 4 else SPAIN_RED


def german(x, y):
    if y < HEIGHT / 3:
        return GERMAN_BLACK
    return GERMAN_RED if y < HEIGHT * 2 / 3 else GERMAN_GOLD


def other(x, y):
    cx, cy, r = WIDTH / 2, HEIGHT / 2, 22
    d = math.hypot(x - cx, y - cy)
    if d <= r:
        # A globe: a disc with a meridian, an equator and two parallels.
        if abs(d - r) < 1.5 or abs(x - cx) < 1.2 or abs(y - cy) < 1.2:
            return GLOBE_LINE
        ex = (x - cx) / max(math.sqrt(max(r * r - (y - cy) ** 2, 1e-6)), 1e-6)
        if abs(abs(ex) - 0.55) < 0.06 or abs(abs(y - cy) - r * 0.5) < 1.2:
            return GLOBE_LINE
        return GLOBE
    return TILE


def render(colour_at):
    rows = []
    for py in range(HEIGHT):
        row = bytearray([0])
        for px in range(WIDTH):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    if not inside_rounded(x, y):
                        continue
                    c = colour_at(x, y)
                    acc = [a + b for a, b in zip(acc, c)]
                    hits += 1
            if hits == 0:
                row += bytes([0, 0, 0, 0])
            else:
                row += bytes([round(a / hits) for a in acc] + [round(255 * hits / SAMPLES ** 2)])
        rows.append(bytes(row))
    return b"".join(rows)


def write_png(path, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(pixels, 9)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    for name, painter in (("en", english), ("es", spanish), ("de", german), ("other", other)):
        write_png(name + ".png", render(painter))
