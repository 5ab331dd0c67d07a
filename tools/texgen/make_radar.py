#!/usr/bin/env python3
"""Draws the radar's artwork: content/textures/radar.png, the disc (a dark translucent face with
range rings at a third and two thirds, a cross, a bright rim and the player's arrowhead at the
centre, pointing up), and content/textures/radar_dot.png, one dot (white with a dark rim; the
Image's colour tints the white). Same bytes on every run; the PNGs are committed and this script
is kept to change them. From the repository root:
    python3 tools/texgen/make_radar.py content/textures
"""

import math
import os
import sys

from rgba_png import png

SUPERSAMPLE = 4




def over(dst, src):
    """src over dst, both (r, g, b, a) with straight alpha in 0..1."""
    a = src[3] + dst[3] * (1 - src[3])
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    rgb = [(src[i] * src[3] + dst[i] * dst[3] * (1 - src[3])) / a for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], a)


def render(size, shade):
    """`shade(x, y)` gives the colour at a point of the unit square centred on 0 (y up)."""
    rows = []
    for row in range(size):
        line = bytearray([0])
        for col in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (col + (sx + 0.5) / SUPERSAMPLE) / size * 2 - 1
                    y = 1 - (row + (sy + 0.5) / SUPERSAMPLE) / size * 2
                    c = shade(x, y)
                    for i in range(3):
                        acc[i] += c[i] * c[3]
                    acc[3] += c[3]
            n = SUPERSAMPLE * SUPERSAMPLE
            a = acc[3] / n
            rgb = [acc[i] / acc[3] if acc[3] else 0.0 for i in range(3)]
            line += bytes([round(255 * rgb[0]), round(255 * rgb[1]), round(255 * rgb[2]), round(255 * a)])
        rows.append(bytes(line))
    return png(size, size, b"".join(rows))


def disc(x, y):
    d = math.hypot(x, y)
    if d > 1.0:
        return (0, 0, 0, 0)
    c = (0.05, 0.12, 0.08, 0.62)  # the face
    line = (0.45, 0.95, 0.55, 0.55)
    for ring in (1 / 3, 2 / 3):
        if abs(d - ring) < 0.008:
            c = over(c, line)
    if (abs(x) < 0.006 or abs(y) < 0.006) and d < 0.97:
        c = over(c, (0.45, 0.95, 0.55, 0.35))
    if d > 0.955:
        c = over(c, (0.75, 1.0, 0.8, 0.95))  # rim
    # The player: an arrowhead pointing up, 0.09 tall.
    if -0.045 <= y <= 0.055 and abs(x) <= (0.055 - y) * 0.45:
        c = over(c, (1, 1, 1, 1))
    return c


def dot(x, y):
    d = math.hypot(x, y)
    if d > 1.0:
        return (0, 0, 0, 0)
    if d > 0.72:
        return (0.05, 0.05, 0.05, 0.9)
    return (1, 1, 1, 1)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_radar.py OUT_DIR")
    with open(os.path.join(sys.argv[1], "radar.png"), "wb") as out:
        out.write(render(256, disc))
    with open(os.path.join(sys.argv[1], "radar_dot.png"), "wb") as out:
        out.write(render(32, dot))


if __name__ == "__main__":
    main()
