#!/usr/bin/env python3
"""Draws the HUD's own pictures with the shapes of make_icons.py: the charge beside the counter,
the clock beside its bar, the marks over an icon whose kind is gone (a tick for what had to
go, a cross for what had to stay), the stars a stage earns (lit and unlit), the pause button's
bars, the speaker of the sound switch, and the tutorial's pointing hand.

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



def star(cx, cy, outer, inner, colour):
    """A five-pointed star, point up, as triangles from its centre."""
    points = []
    for i in range(10):
        a = -math.pi / 2 + math.pi * i / 5
        r = outer if i % 2 == 0 else inner
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [("tri", cx, cy, *points[i], *points[(i + 1) % 10], colour) for i in range(10)]


STAR = star(0.5, 0.54, 0.48, 0.21, C("#b3700f")) + star(0.5, 0.54, 0.4, 0.17, C("#ffc933")) + \
    star(0.47, 0.5, 0.16, 0.07, C("#fff0b0"))

STAR_UNLIT = star(0.5, 0.54, 0.48, 0.21, C("#1c2433")) + star(0.5, 0.54, 0.4, 0.17, C("#4a5568"))

PAUSE = [("rect", 0.25, 0.2, 0.43, 0.8, C("#ffffff")), ("rect", 0.57, 0.2, 0.75, 0.8, C("#ffffff"))]

SPEAKER = [("rect", 0.14, 0.38, 0.34, 0.62, C("#ffffff")),
           ("tri", 0.3, 0.4, 0.56, 0.16, 0.56, 0.84, C("#ffffff")),
           ("tri", 0.3, 0.4, 0.56, 0.84, 0.3, 0.6, C("#ffffff"))] + \
    line(0.66, 0.36, 0.72, 0.5, 0.07, C("#ffffff")) + line(0.72, 0.5, 0.66, 0.64, 0.07, C("#ffffff")) + \
    line(0.77, 0.24, 0.87, 0.5, 0.07, C("#ffffff")) + line(0.87, 0.5, 0.77, 0.76, 0.07, C("#ffffff"))


def hand(colour, grow):
    """A hand pointing up: its fingertip is the top middle of the picture, the other fingers
    curled into the fist below it."""
    g = grow
    return [("ellipse", 0.5, 0.14, 0.075 + g, 0.075 + g, colour),
            ("rect", 0.425 - g, 0.14, 0.575 + g, 0.66, colour),
            ("ellipse", 0.6, 0.74, 0.24 + g, 0.19 + g, colour),
            ("ellipse", 0.36, 0.72, 0.075 + g, 0.13 + g, colour),
            ("rect", 0.42 - g, 0.74, 0.8 + g, 0.95 + g * 0.5, colour)]


def knuckles(colour):
    return [("ellipse", 0.64 + 0.09 * i, 0.64 + 0.02 * i, 0.06, 0.05, colour) for i in range(2)]


HAND = hand(C("#1c2433"), 0.035) + hand(C("#ffffff"), 0.0) + knuckles(C("#c5ccd8")) + \
    [("rect", 0.46, 0.88, 0.76, 0.91, C("#d9dee8"))]

PICTURES = {"Charge": CHARGE, "Clock": CLOCK, "Tick": TICK, "Cross": CROSS, "Star": STAR,
            "StarUnlit": STAR_UNLIT, "Pause": PAUSE, "Speaker": SPEAKER, "Hand": HAND}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "hud")
    os.makedirs(out, exist_ok=True)
    for name, shapes in PICTURES.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(draw(shapes))


if __name__ == "__main__":
    main()
