#!/usr/bin/env python3
"""Draws the HUD icon of every object type the shipped stages use: one 128 x 128 PNG per type,
the kind drawn with a few flat shapes on a transparent background (a burger as its stack of bun,
meat, cheese, tomato and salad, a house with walls and a roof...), so players tell them apart.

Run from the repository root: python3 scripts/make_icons.py (writes assets/icons/*.png).
Uses only the standard library."""
import os
import struct
import zlib

SIZE = 128
SAMPLES = 3  # per axis, for smooth edges

# Shapes, in 0..1 coordinates with y down, painted in order:
#   ("rect", x0, y0, x1, y1, colour)     ("ellipse", cx, cy, rx, ry, colour)
#   ("tri", x0, y0, x1, y1, x2, y2, colour)


def C(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def circle(cx, cy, r, c):
    return ("ellipse", cx, cy, r, r, c)


def animal(body, head, extra=(), legs="#3b2a1e", wide=1.0):
    w = 0.3 * wide
    shapes = [("rect", 0.5 - w - 0.02, 0.62, 0.5 - w + 0.06, 0.85, C(legs)),
              ("rect", 0.5 + w - 0.12, 0.62, 0.5 + w - 0.04, 0.85, C(legs)),
              ("ellipse", 0.47, 0.55, w + 0.05, 0.17, C(body)),
              circle(0.5 + w + 0.02, 0.38, 0.13, C(head)),
              circle(0.5 + w + 0.06, 0.35, 0.025, C("#111111"))]
    return shapes + list(extra)


def person(shirt, hat):
    return [("rect", 0.38, 0.62, 0.62, 0.9, C("#2c3e50")),
            ("rect", 0.33, 0.4, 0.67, 0.64, C(shirt)),
            circle(0.5, 0.3, 0.13, C("#f2c7a5")),
            ("tri", 0.3, 0.22, 0.7, 0.22, 0.5, 0.04, C(hat)),
            ("rect", 0.5, 0.26, 0.57, 0.32, C("#111111"))]


def present(box, ribbon):
    return [("rect", 0.18, 0.35, 0.82, 0.88, C(box)),
            ("rect", 0.45, 0.35, 0.55, 0.88, C(ribbon)),
            ("rect", 0.18, 0.55, 0.82, 0.63, C(ribbon)),
            ("ellipse", 0.39, 0.28, 0.11, 0.07, C(ribbon)),
            ("ellipse", 0.61, 0.28, 0.11, 0.07, C(ribbon))]


def ball(colour):
    return [("rect", 0.42, 0.1, 0.58, 0.22, C("#d4af37")), circle(0.5, 0.56, 0.34, C(colour)),
            ("ellipse", 0.4, 0.45, 0.08, 0.06, C("#ffffff"))]


def flower(colour):
    petals = [circle(0.5 + dx, 0.35 + dy, 0.12, C(colour))
              for dx, dy in ((0.13, 0), (-0.13, 0), (0, 0.13), (0, -0.13))]
    return [("rect", 0.47, 0.4, 0.53, 0.92, C("#27ae60")), ("ellipse", 0.62, 0.7, 0.1, 0.05, C("#27ae60"))] + petals + [
        circle(0.5, 0.35, 0.08, C("#f7dc6f"))]


BURGER = [("ellipse", 0.5, 0.78, 0.38, 0.09, C("#d9a15a")),
          ("ellipse", 0.5, 0.66, 0.42, 0.07, C("#4fc24a")),
          ("ellipse", 0.5, 0.6, 0.37, 0.06, C("#e0352b")),
          ("tri", 0.12, 0.52, 0.88, 0.52, 0.7, 0.6, C("#f7cf2f")),
          ("ellipse", 0.5, 0.5, 0.39, 0.08, C("#6b3a1e")),
          ("ellipse", 0.5, 0.38, 0.4, 0.2, C("#d9a15a")),
          ("rect", 0.1, 0.38, 0.9, 0.44, C("#d9a15a")),
          ("ellipse", 0.4, 0.3, 0.03, 0.02, C("#fff6d8")), ("ellipse", 0.58, 0.27, 0.03, 0.02, C("#fff6d8"))]

HOUSE = [("rect", 0.63, 0.16, 0.72, 0.4, C("#8e2a1f")),
         ("rect", 0.2, 0.45, 0.8, 0.88, C("#f1e4c8")), ("tri", 0.1, 0.47, 0.9, 0.47, 0.5, 0.12, C("#c0392b")),
         ("rect", 0.3, 0.62, 0.45, 0.88, C("#7a4a24")), ("rect", 0.56, 0.56, 0.7, 0.7, C("#7fc8f8"))]

ICONS = {
    "Geometry_Box": [("rect", 0.2, 0.2, 0.8, 0.8, C("#eb8c28")), ("rect", 0.2, 0.2, 0.8, 0.3, C("#f5b369"))],
    "Geometry_Sphere": [circle(0.5, 0.5, 0.34, C("#3cb4dc")), circle(0.4, 0.4, 0.08, C("#a6e3f5"))],
    "Geometry_Capsule": [("rect", 0.37, 0.3, 0.63, 0.7, C("#9b59d0")), circle(0.5, 0.3, 0.13, C("#9b59d0")),
                         circle(0.5, 0.7, 0.13, C("#9b59d0"))],
    "Hamburger_HamburgerBottom": [("ellipse", 0.5, 0.6, 0.4, 0.12, C("#d9a15a")), ("rect", 0.1, 0.5, 0.9, 0.6, C("#d9a15a"))],
    "Hamburger_Meat": [("ellipse", 0.5, 0.55, 0.42, 0.13, C("#6b3a1e"))],
    "Hamburger_Cheese": [("tri", 0.1, 0.45, 0.9, 0.45, 0.75, 0.7, C("#f7cf2f")), ("rect", 0.1, 0.38, 0.9, 0.46, C("#f7cf2f"))],
    "Hamburger_Tomato": [circle(0.5, 0.5, 0.32, C("#e0352b")), circle(0.5, 0.5, 0.2, C("#f26b5b")),
                         circle(0.42, 0.45, 0.04, C("#f7d26b")), circle(0.58, 0.55, 0.04, C("#f7d26b"))],
    "Hamburger_Veg": [("ellipse", 0.5, 0.5, 0.4, 0.2, C("#4fc24a")), ("rect", 0.2, 0.49, 0.8, 0.52, C("#2e8b3a"))],
    "Hamburger_HamburgerTop": [("ellipse", 0.5, 0.55, 0.4, 0.24, C("#d9a15a")), ("rect", 0.1, 0.55, 0.9, 0.66, C("#d9a15a")),
                               ("ellipse", 0.4, 0.45, 0.035, 0.02, C("#fff6d8")),
                               ("ellipse", 0.6, 0.42, 0.035, 0.02, C("#fff6d8"))],
    "Grouped_Hamburger_Hamburger": BURGER,
    "Foods_Toast": [("rect", 0.2, 0.3, 0.8, 0.85, C("#a8692b")), circle(0.32, 0.32, 0.13, C("#a8692b")),
                    circle(0.68, 0.32, 0.13, C("#a8692b")), ("rect", 0.25, 0.35, 0.75, 0.8, C("#e8c07a")),
                    circle(0.33, 0.35, 0.09, C("#e8c07a")), circle(0.67, 0.35, 0.09, C("#e8c07a"))],
    "Foods_Cheese": [("tri", 0.12, 0.75, 0.88, 0.75, 0.88, 0.3, C("#f6c83a")), circle(0.7, 0.6, 0.05, C("#c99a1a")),
                     circle(0.55, 0.68, 0.035, C("#c99a1a"))],
    "Foods_Donut": [circle(0.5, 0.5, 0.36, C("#c98a4b")), circle(0.5, 0.48, 0.31, C("#f27bb8")),
                    circle(0.5, 0.5, 0.12, (0, 0, 0, 0)), ("rect", 0.35, 0.3, 0.4, 0.33, C("#ffffff")),
                    ("rect", 0.62, 0.62, 0.67, 0.65, C("#5dade2"))],
    "Foods_Egg": [("ellipse", 0.5, 0.53, 0.26, 0.34, C("#fbf3e4")), ("ellipse", 0.43, 0.42, 0.06, 0.09, C("#ffffff"))],
    "Foods_IceCream": [("tri", 0.32, 0.5, 0.68, 0.5, 0.5, 0.92, C("#d8a35d")), circle(0.5, 0.4, 0.2, C("#f5b8d0")),
                       circle(0.5, 0.2, 0.04, C("#e74c3c"))],
    "Foods_Watermelon": [circle(0.5, 0.5, 0.36, C("#2e8b3a")), ("rect", 0.45, 0.14, 0.5, 0.86, C("#1f5e28")),
                         ("rect", 0.3, 0.2, 0.34, 0.8, C("#1f5e28")), ("rect", 0.62, 0.2, 0.66, 0.8, C("#1f5e28"))],
    "Grouped_Foods_Watermelon": [("ellipse", 0.5, 0.45, 0.4, 0.38, C("#2e8b3a")),
                                 ("rect", 0.08, 0.45, 0.92, 0.85, (0, 0, 0, 0)),
                                 ("ellipse", 0.5, 0.48, 0.36, 0.06, C("#e84a5f")),
                                 ("tri", 0.1, 0.55, 0.9, 0.55, 0.5, 0.9, C("#2e8b3a")),
                                 ("tri", 0.16, 0.55, 0.84, 0.55, 0.5, 0.85, C("#e84a5f")),
                                 circle(0.4, 0.62, 0.02, C("#111111")), circle(0.6, 0.62, 0.02, C("#111111"))],
    "Foods_Maki": [circle(0.5, 0.5, 0.36, C("#1d2b1f")), circle(0.5, 0.5, 0.29, C("#f4f4ee")),
                   circle(0.5, 0.5, 0.12, C("#f27a4a"))],
    "Foods_Tempura": [("ellipse", 0.45, 0.55, 0.3, 0.13, C("#e9b949")), ("tri", 0.72, 0.55, 0.92, 0.4, 0.92, 0.7, C("#e8553a"))],
    "Christmas_PresentBox_Color_09": present("#d63434", "#f4d03f"),
    "Christmas_PresentBox_Color_30": present("#2f7fd6", "#ffffff"),
    "Christmas_ChristmasBall_02": ball("#c0392b"),
    "Christmas_ChristmasBall_06": ball("#8e44ad"),
    "Christmas_ChristmasCandy_04": [("rect", 0.5, 0.3, 0.6, 0.9, C("#f3f3f3")), ("rect", 0.5, 0.45, 0.6, 0.52, C("#d62c2c")),
                                    ("rect", 0.5, 0.65, 0.6, 0.72, C("#d62c2c")), circle(0.42, 0.28, 0.17, C("#d62c2c")),
                                    circle(0.42, 0.28, 0.08, (0, 0, 0, 0)), ("rect", 0.25, 0.28, 0.42, 0.5, (0, 0, 0, 0))],
    "Christmas_ChristmasTree_V1_03": [("rect", 0.45, 0.8, 0.55, 0.93, C("#7a4a24")),
                                      ("tri", 0.15, 0.82, 0.85, 0.82, 0.5, 0.42, C("#1e7d32")),
                                      ("tri", 0.22, 0.6, 0.78, 0.6, 0.5, 0.25, C("#23913a")),
                                      ("tri", 0.3, 0.4, 0.7, 0.4, 0.5, 0.12, C("#2aa544")),
                                      circle(0.5, 0.12, 0.06, C("#ffd43b")), circle(0.4, 0.68, 0.03, C("#e74c3c")),
                                      circle(0.6, 0.5, 0.03, C("#f1c40f"))],
    "Building_House_01": HOUSE,
    "Grouped_Building_House_01": [("rect", 0.22, 0.62, 0.78, 0.9, C("#f1e4c8")), ("rect", 0.22, 0.38, 0.78, 0.6, C("#e6d3ad")),
                                  ("tri", 0.12, 0.38, 0.88, 0.38, 0.5, 0.08, C("#c0392b")),
                                  ("rect", 0.44, 0.7, 0.56, 0.9, C("#7a4a24")), ("rect", 0.3, 0.44, 0.42, 0.54, C("#7fc8f8")),
                                  ("rect", 0.58, 0.44, 0.7, 0.54, C("#7fc8f8"))],
    "Building_House_01_F1": [("rect", 0.15, 0.45, 0.85, 0.85, C("#f1e4c8")), ("rect", 0.43, 0.58, 0.57, 0.85, C("#7a4a24"))],
    "Building_House_01_F2": [("rect", 0.15, 0.35, 0.85, 0.75, C("#e6d3ad")), ("rect", 0.25, 0.45, 0.42, 0.6, C("#7fc8f8")),
                             ("rect", 0.58, 0.45, 0.75, 0.6, C("#7fc8f8"))],
    "Building_House_01_F3": [("tri", 0.1, 0.75, 0.9, 0.75, 0.5, 0.25, C("#c0392b")), ("rect", 0.48, 0.3, 0.52, 0.75, C("#8e2a1f"))],
    "Building_Car": [("rect", 0.1, 0.45, 0.9, 0.7, C("#a83cbe")), ("rect", 0.28, 0.28, 0.7, 0.46, C("#cfa0dc")),
                     circle(0.28, 0.72, 0.1, C("#222222")), circle(0.72, 0.72, 0.1, C("#222222"))],
    "Building_Trash_01": [("rect", 0.27, 0.3, 0.73, 0.88, C("#7f8c8d")), ("rect", 0.22, 0.22, 0.78, 0.3, C("#566061")),
                          ("rect", 0.43, 0.15, 0.57, 0.22, C("#3d4545")), ("rect", 0.36, 0.38, 0.4, 0.8, C("#95a5a6")),
                          ("rect", 0.6, 0.38, 0.64, 0.8, C("#95a5a6"))],
    "Building_Light_01": [("rect", 0.46, 0.25, 0.54, 0.88, C("#34495e")), ("rect", 0.35, 0.86, 0.65, 0.92, C("#34495e")),
                          circle(0.5, 0.2, 0.12, C("#fff3a0"))],
    "CubeElement": [("rect", 0.22, 0.22, 0.78, 0.78, C("#9aaaf0")), ("rect", 0.22, 0.22, 0.78, 0.3, C("#c5cff7"))],
    "Grouped_Cube_Dog": [("rect", 0.12, 0.45, 0.3, 0.63, C("#9aaaf0")), ("rect", 0.31, 0.45, 0.49, 0.63, C("#9aaaf0")),
                         ("rect", 0.5, 0.45, 0.68, 0.63, C("#9aaaf0")), ("rect", 0.5, 0.26, 0.68, 0.44, C("#9aaaf0")),
                         ("rect", 0.69, 0.26, 0.8, 0.36, C("#9aaaf0")), ("rect", 0.14, 0.64, 0.2, 0.8, C("#6f7fc8")),
                         ("rect", 0.6, 0.64, 0.66, 0.8, C("#6f7fc8")), circle(0.62, 0.32, 0.02, C("#111111"))],
    "Gems_Diamond": [("tri", 0.15, 0.38, 0.85, 0.38, 0.5, 0.88, C("#55c8f0")), ("rect", 0.28, 0.22, 0.72, 0.38, C("#8fe3ff")),
                     ("tri", 0.15, 0.38, 0.28, 0.22, 0.28, 0.38, C("#8fe3ff")), ("tri", 0.85, 0.38, 0.72, 0.22, 0.72, 0.38, C("#8fe3ff"))],
    "Gems_Heart": [circle(0.36, 0.4, 0.17, C("#e8336d")), circle(0.64, 0.4, 0.17, C("#e8336d")),
                   ("tri", 0.2, 0.47, 0.8, 0.47, 0.5, 0.85, C("#e8336d")), circle(0.32, 0.36, 0.05, C("#f7a1bc"))],
    "Target_Chest": [("rect", 0.15, 0.45, 0.85, 0.85, C("#8b5a2b")), ("ellipse", 0.5, 0.45, 0.35, 0.2, C("#a0693a")),
                     ("rect", 0.15, 0.45, 0.85, 0.5, C("#5c3a1a")), ("rect", 0.45, 0.45, 0.55, 0.6, C("#f1c40f"))],
    "Target": [circle(0.5, 0.5, 0.38, C("#e74c3c")), circle(0.5, 0.5, 0.27, C("#ffffff")), circle(0.5, 0.5, 0.15, C("#e74c3c"))],
    "Animal_Pig": animal("#f4a6b8", "#f7b8c8", [("ellipse", 0.88, 0.42, 0.05, 0.05, C("#d77a92"))]),
    "Animal_SheepWhite": animal("#ffffff", "#3a3a3a", [circle(0.3, 0.47, 0.1, C("#eeeeee")), circle(0.5, 0.43, 0.12, C("#eeeeee"))]),
    "Animal_ChickenBrown": animal("#a0522d", "#a0522d", [("rect", 0.75, 0.18, 0.81, 0.27, C("#e53935")),
                                                         ("tri", 0.88, 0.36, 0.97, 0.4, 0.88, 0.44, C("#f39c12"))], wide=0.8),
    "Animal_CowBlW": animal("#ffffff", "#ffffff", [("ellipse", 0.38, 0.52, 0.09, 0.07, C("#222222")),
                                                   ("ellipse", 0.6, 0.6, 0.07, 0.05, C("#222222")),
                                                   ("ellipse", 0.9, 0.44, 0.05, 0.04, C("#f4a6b8"))]),
    "Animal_DuckWhite": animal("#fafafa", "#fafafa", [("tri", 0.86, 0.36, 0.99, 0.4, 0.86, 0.44, C("#f39c12"))], legs="#f39c12",
                               wide=0.8),
    "Animal_DogKnight": animal("#c8a165", "#c8a165", [("ellipse", 0.82, 0.3, 0.14, 0.07, C("#95a5a6")),
                                                      ("rect", 0.3, 0.45, 0.52, 0.68, C("#2c3e90"))]),
    "Pirate_Pirate01": person("#c0392b", "#1b1b1b"),
    "Pirate_Pirate02": person("#2e86c1", "#6c3483"),
    "Flowers_Flower01": flower("#e74c3c"),
    "Flowers_Flower02": flower("#f1c40f"),
    "Flowers_Flower03": flower("#9b59b6"),
    "Flowers_Flower04": flower("#ff8fb1"),
}


def covers(shape, x, y):
    kind = shape[0]
    if kind == "rect":
        return shape[1] <= x <= shape[3] and shape[2] <= y <= shape[4]
    if kind == "ellipse":
        return ((x - shape[1]) / shape[3]) ** 2 + ((y - shape[2]) / shape[4]) ** 2 <= 1.0
    if kind == "tri":
        x0, y0, x1, y1, x2, y2 = shape[1:7]
        d0 = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)
        d1 = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1)
        d2 = (x0 - x2) * (y - y2) - (y0 - y2) * (x - x2)
        return (d0 >= 0 and d1 >= 0 and d2 >= 0) or (d0 <= 0 and d1 <= 0 and d2 <= 0)
    raise ValueError(kind)


def bounds(shape):
    kind = shape[0]
    if kind == "rect":
        return shape[1], shape[2], shape[3], shape[4]
    if kind == "ellipse":
        return shape[1] - shape[3], shape[2] - shape[4], shape[1] + shape[3], shape[2] + shape[4]
    xs, ys = shape[1:7:2], shape[2:7:2]
    return min(xs), min(ys), max(xs), max(ys)


def draw(shapes):
    """Paints the shapes in order; a colour with a fourth (alpha 0) entry cuts a hole."""
    n = SIZE * SAMPLES
    samples = [None] * (n * n)
    for shape in shapes:
        colour = shape[-1]
        x0, y0, x1, y1 = bounds(shape)
        for sy in range(max(0, int(y0 * n) - 1), min(n, int(y1 * n) + 2)):
            y = (sy + 0.5) / n
            for sx in range(max(0, int(x0 * n) - 1), min(n, int(x1 * n) + 2)):
                if covers(shape, (sx + 0.5) / n, y):
                    samples[sy * n + sx] = None if len(colour) == 4 else colour
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            r = g = b = hits = 0
            for sy in range(SAMPLES):
                base = (py * SAMPLES + sy) * n + px * SAMPLES
                for s in samples[base:base + SAMPLES]:
                    if s is not None:
                        r += s[0]
                        g += s[1]
                        b += s[2]
                        hits += 1
            if hits:
                row += bytes((r // hits, g // hits, b // hits, round(255 * hits / (SAMPLES * SAMPLES))))
            else:
                row += bytes(4)
        rows.append(row)
    return png(SIZE, SIZE, rows)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "icons")
    os.makedirs(out, exist_ok=True)
    for name, shapes in ICONS.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(draw(shapes))


if __name__ == "__main__":
    main()
