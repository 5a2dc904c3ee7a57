#!/usr/bin/env python3
"""Draws the HUD icons of the object types the shipped stages use: one 64 x 64 PNG per type,
a coloured shape on a transparent background, so the types are easy to tell apart.

Run from the repository root: python3 scripts/make_icons.py (writes assets/icons/*.png).
Uses only the standard library."""
import math
import os
import struct
import zlib

SIZE = 64

# type name -> (shape, RGB)
ICONS = {
    "Geometry_Box": ("square", (235, 140, 40)),
    "Building_House_01": ("house", (60, 170, 80)),
    "Grouped_Building_House_01": ("house", (60, 110, 220)),
    "Building_House_01_F1": ("bar1", (90, 140, 230)),
    "Building_House_01_F2": ("bar2", (90, 140, 230)),
    "Building_House_01_F3": ("triangle", (90, 140, 230)),
    "CubeElement": ("square", (150, 170, 240)),
    "Pirate_Pirate01": ("circle", (215, 50, 50)),
    "Target_Chest": ("diamond", (240, 200, 40)),
    "Building_Car": ("car", (170, 60, 190)),
}


def inside(shape, x, y):
    """Whether pixel centre (x, y), in 0..1 with y down, lies in the shape."""
    if shape == "square":
        return 0.18 <= x <= 0.82 and 0.18 <= y <= 0.82
    if shape == "circle":
        return (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.34 ** 2
    if shape == "diamond":
        return abs(x - 0.5) + abs(y - 0.5) <= 0.38
    if shape == "triangle":
        return 0.2 <= y <= 0.8 and abs(x - 0.5) <= (y - 0.2) * 0.55
    if shape == "house":
        roof = 0.12 <= y <= 0.45 and abs(x - 0.5) <= (y - 0.12) * 1.1
        walls = 0.45 <= y <= 0.85 and 0.22 <= x <= 0.78
        door = 0.62 <= y <= 0.85 and 0.44 <= x <= 0.56
        return (roof or walls) and not door
    if shape == "bar1":
        return 0.15 <= x <= 0.85 and 0.6 <= y <= 0.82
    if shape == "bar2":
        return 0.15 <= x <= 0.85 and (0.6 <= y <= 0.82 or 0.3 <= y <= 0.52)
    if shape == "car":
        body = 0.45 <= y <= 0.7 and 0.1 <= x <= 0.9
        cabin = 0.28 <= y <= 0.45 and 0.28 <= x <= 0.7
        wheel = any((x - cx) ** 2 + (y - 0.72) ** 2 <= 0.1 ** 2 for cx in (0.28, 0.72))
        return body or cabin or wheel
    raise ValueError(shape)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def draw(shape, colour):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            # 4 x 4 samples per pixel for smooth edges.
            hits = sum(inside(shape, (px + (sx + 0.5) / 4) / SIZE, (py + (sy + 0.5) / 4) / SIZE)
                       for sx in range(4) for sy in range(4))
            alpha = round(255 * hits / 16)
            row.extend((*colour, alpha))
        rows.append(row)
    return png(SIZE, SIZE, rows)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "icons")
    os.makedirs(out, exist_ok=True)
    for name, (shape, colour) in ICONS.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(draw(shape, colour))


if __name__ == "__main__":
    main()
