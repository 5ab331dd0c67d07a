#!/usr/bin/env python3
"""Draws the touch controls' artwork into a folder (content/textures):
- touch_button.png: a rounded square, a dark translucent face inside a light rim, for the
  on-screen buttons;
- touch_stick.png: the stick's disc, a faint face inside a light ring, with a chevron at the top
  where dragging beyond the stick runs;
- touch_knob.png: the knob, a light disc with a brighter rim.
The Image's colour tints both face and rim, so one texture serves every button colour. Same bytes on every
run; the PNGs are committed and this script is kept to change them. From the repository root:
    python3 tools/texgen/make_touch_controls.py content/textures
"""

import math
import os
import sys

from rgba_png import png

SUPERSAMPLE = 4




def render(size, shade):
    """`shade(x, y)` gives (grey, opacity) at a point of the unit square centred on 0 (y up)."""
    rows = []
    for row in range(size):
        line = bytearray([0])
        for col in range(size):
            grey = alpha = 0.0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (col + (sx + 0.5) / SUPERSAMPLE) / size * 2 - 1
                    y = 1 - (row + (sy + 0.5) / SUPERSAMPLE) / size * 2
                    g, a = shade(x, y)
                    grey += g * a
                    alpha += a
            g = round(255 * grey / alpha) if alpha else 0
            line += bytes([g, g, g, round(255 * alpha / (SUPERSAMPLE * SUPERSAMPLE))])
        rows.append(bytes(line))
    return png(size, size, b"".join(rows))


def rounded_square(x, y, half=0.96, radius=0.3):
    """Signed distance to a rounded square (negative inside)."""
    qx, qy = abs(x) - (half - radius), abs(y) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def button(x, y):
    d = rounded_square(x, y)
    if d > 0:
        return (0.0, 0.0)
    return (0.95, 0.8) if d > -0.06 else (0.2, 0.5)


def stick(x, y):
    r = math.hypot(x, y)
    if r > 0.97:
        return (0.0, 0.0)
    if r > 0.91:
        return (0.95, 0.7)
    # The run chevron: a thin upward V near the top edge.
    if 0.62 < y < 0.86 and abs(abs(x) - (0.86 - y) * 0.8) < 0.03:
        return (0.95, 0.8)
    return (0.2, 0.35)


def knob(x, y):
    r = math.hypot(x, y)
    if r > 0.96:
        return (0.0, 0.0)
    return (1.0, 0.95) if r > 0.86 else (0.8, 0.75)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_touch_controls.py OUT_FOLDER")
    for name, size, alpha in (("touch_button.png", 128, button), ("touch_stick.png", 256, stick),
                              ("touch_knob.png", 128, knob)):
        path = os.path.join(sys.argv[1], name)
        with open(path, "wb") as fh:
            fh.write(render(size, alpha))
        print("wrote", path)


if __name__ == "__main__":
    main()
