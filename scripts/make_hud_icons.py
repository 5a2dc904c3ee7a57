#!/usr/bin/env python3
"""Draws the HUD's own pictures with the shapes of make_icons.py: the charge beside the counter,
the clock beside its bar, and the marks over an icon whose kind is gone (a tick for what had to
go, a cross for what had to stay).

Run from the repository root: python3 scripts/make_hud_icons.py (writes assets/hud/*.png).
Uses only the standard library."""
import math
import os

from make_icons import C, circle, draw

HOLE = (0, 0, 0, 0)  # a colour with a fourth entry cuts a hole


def line(x0, y0, x1, y1, width, colour):
    """A straight stroke as two triangles."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    a, b, c, d = (x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)
    return [("tri", *a, *b, *c, colour), ("tri", *a, *c, *d, colour)]


def stick(cx, top, bottom, half, body, cap):
    return [("rect", cx - half, top, cx + half, bottom, C(body)),
            ("ellipse", cx, top, half, half * 0.45, C(cap))]


def spark(cx, cy, r):
    rays = []
    for i in range(8):
        a = math.pi * i / 4
        rr = r if i % 2 == 0 else r * 0.6
        rays += line(cx, cy, cx + rr * math.cos(a), cy + rr * math.sin(a), r * 0.28, C("#ffd23f"))
    return rays + [circle(cx, cy, r * 0.32, C("#fff6c8"))]


CHARGE = (stick(0.3, 0.42, 0.9, 0.11, "#d8262b", "#f2686b")
          + stick(0.7, 0.42, 0.9, 0.11, "#d8262b", "#f2686b")
          + stick(0.5, 0.36, 0.92, 0.12, "#e63238", "#f58a8c")
          + [("rect", 0.17, 0.6, 0.83, 0.7, C("#3b2a1e"))]
          + line(0.5, 0.34, 0.58, 0.2, 0.035, C("#4a4a4a"))
          + line(0.58, 0.2, 0.7, 0.15, 0.035, C("#4a4a4a"))
          + spark(0.74, 0.14, 0.13))

CLOCK = ([circle(0.5, 0.54, 0.4, C("#ffffff")), circle(0.5, 0.54, 0.31, HOLE),
          ("rect", 0.42, 0.06, 0.58, 0.14, C("#ffffff")), ("rect", 0.47, 0.12, 0.53, 0.18, C("#ffffff"))]
         + line(0.5, 0.54, 0.5, 0.32, 0.08, C("#ffffff"))
         + line(0.5, 0.54, 0.66, 0.62, 0.08, C("#ffffff")))

TICK = [circle(0.5, 0.5, 0.46, C("#2e9d4a")), circle(0.5, 0.5, 0.4, C("#43c463"))] + \
    line(0.27, 0.52, 0.44, 0.69, 0.13, C("#ffffff")) + line(0.42, 0.7, 0.75, 0.33, 0.13, C("#ffffff"))

CROSS = [circle(0.5, 0.5, 0.46, C("#a8262a")), circle(0.5, 0.5, 0.4, C("#e0403f"))] + \
    line(0.32, 0.32, 0.68, 0.68, 0.13, C("#ffffff")) + line(0.68, 0.32, 0.32, 0.68, 0.13, C("#ffffff"))

PICTURES = {"Charge": CHARGE, "Clock": CLOCK, "Tick": TICK, "Cross": CROSS}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "hud")
    os.makedirs(out, exist_ok=True)
    for name, shapes in PICTURES.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(draw(shapes))


if __name__ == "__main__":
    main()
