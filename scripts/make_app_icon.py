#!/usr/bin/env python3
"""Draws the game's application icon, in the look of the game: a sand-coloured island block on
the calm blue sea under a pale sky, an orange crate on it and the red charge with its bright
spark. Writes one PNG per size of the desktop's icon theme, each drawn at its own size (not
scaled down from the largest), so the small ones stay sharp.

Run from the repository root: python3 scripts/make_app_icon.py
(writes packaging/icons/blastwater-SIZE.png). Uses only the standard library."""
import os
import struct
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
OUT = os.path.join("packaging", "icons")


def C(h, a=255):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)) + (a,)


SKY_TOP, SKY_LOW = C("#b7dcf7"), C("#9ecbec")
SEA, SEA_DEEP = C("#4da3f5"), C("#3a86dd")
SAND_TOP, SAND_SIDE = C("#fffbd6"), C("#b3a982")
CRATE_TOP, CRATE_FRONT, CRATE_SIDE = C("#ffbf4d"), C("#f29a2e"), C("#a15c1d")
TNT, TNT_DARK, BAND = C("#d62828"), C("#9c1b1b"), C("#f4efe6")
FUSE, SPARK, GLOW = C("#3b2a1e"), C("#fff7b0"), C("#ffd23f")

# Shapes in 0..1 coordinates, y down, painted in order.
#   ("poly", [(x, y), ...], colour)   ("ellipse", cx, cy, rx, ry, colour)
SHAPES = [
    ("poly", [(0, 0), (1, 0), (1, 0.5), (0, 0.5)], SKY_TOP),
    ("poly", [(0, 0.3), (1, 0.3), (1, 0.56), (0, 0.56)], SKY_LOW),
    ("poly", [(0, 0.54), (1, 0.54), (1, 1), (0, 1)], SEA),
    ("poly", [(0, 0.82), (1, 0.82), (1, 1), (0, 1)], SEA_DEEP),
    # the island: top face, then its front
    ("poly", [(0.2, 0.55), (0.8, 0.55), (0.92, 0.72), (0.08, 0.72)], SAND_TOP),
    ("poly", [(0.08, 0.72), (0.92, 0.72), (0.92, 0.8), (0.08, 0.8)], SAND_SIDE),
    # the crate
    ("poly", [(0.2, 0.5), (0.38, 0.5), (0.42, 0.46), (0.24, 0.46)], CRATE_TOP),
    ("poly", [(0.2, 0.5), (0.38, 0.5), (0.38, 0.66), (0.2, 0.66)], CRATE_FRONT),
    ("poly", [(0.38, 0.5), (0.42, 0.46), (0.42, 0.62), (0.38, 0.66)], CRATE_SIDE),
    # the charge: a red stick with a pale band, its fuse and the spark
    ("poly", [(0.52, 0.3), (0.72, 0.3), (0.72, 0.68), (0.52, 0.68)], TNT),
    ("poly", [(0.66, 0.3), (0.72, 0.3), (0.72, 0.68), (0.66, 0.68)], TNT_DARK),
    ("poly", [(0.52, 0.44), (0.72, 0.44), (0.72, 0.52), (0.52, 0.52)], BAND),
    ("poly", [(0.615, 0.3), (0.64, 0.3), (0.7, 0.17), (0.675, 0.16)], FUSE),
    ("ellipse", 0.7, 0.15, 0.13, 0.13, C("#ffd23f", 110)),
    ("ellipse", 0.7, 0.15, 0.075, 0.075, GLOW),
    ("ellipse", 0.7, 0.15, 0.04, 0.04, SPARK),
]

CORNER = 0.18  # the rounded square the picture sits in


def inside_round_square(x, y):
    cx = min(max(x, CORNER), 1 - CORNER)
    cy = min(max(y, CORNER), 1 - CORNER)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER * CORNER


def inside(shape, x, y):
    if shape[0] == "ellipse":
        _, cx, cy, rx, ry, _ = shape
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0
    points = shape[1]
    hit = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def bounds(shape):
    if shape[0] == "ellipse":
        _, cx, cy, rx, ry, _ = shape
        return cx - rx, cy - ry, cx + rx, cy + ry
    xs = [p[0] for p in shape[1]]
    ys = [p[1] for p in shape[1]]
    return min(xs), min(ys), max(xs), max(ys)


def over(dst, src):
    a = src[3] / 255.0
    out_a = a + dst[3] / 255.0 * (1 - a)
    if out_a == 0:
        return (0.0, 0.0, 0.0, 0.0)
    rgb = [(src[k] * a + dst[k] * (dst[3] / 255.0) * (1 - a)) / out_a for k in range(3)]
    return (rgb[0], rgb[1], rgb[2], out_a * 255.0)


def draw(size):
    samples = 4 if size <= 64 else 2
    boxes = [bounds(s) for s in SHAPES]
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    colour = (0.0, 0.0, 0.0, 0.0)
                    if inside_round_square(x, y):
                        for shape, (x0, y0, x1, y1) in zip(SHAPES, boxes):
                            if x0 <= x <= x1 and y0 <= y <= y1 and inside(shape, x, y):
                                colour = over(colour, shape[-1])
                    # premultiplied, so edges against transparency average correctly
                    a = colour[3] / 255.0
                    acc[0] += colour[0] * a
                    acc[1] += colour[1] * a
                    acc[2] += colour[2] * a
                    acc[3] += colour[3]
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                scale = 255.0 / alpha
                rgb = [min(255, round(acc[k] / n * scale)) for k in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(rgb + [round(alpha)])
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        path = os.path.join(OUT, "blastwater-%d.png" % size)
        write_png(path, size, draw(size))
        print(path)


if __name__ == "__main__":
    main()
