#!/usr/bin/env python3
"""Draws the game's icon in the sizes desktops ask for: content/icons/icon-<N>.png for N in
16, 32, 48, 64, 128 and 256 (a rounded dusk-blue tile with a snow ridge and a reticle over it).
The window icon and the installed desktop icons are these files. Same bytes on every run; the
PNGs are committed and this script is kept to change them. From the repository root:
    python3 tools/icon/make_icon.py content/icons
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "texgen"))
from rgba_png import png  # noqa: E402

SIZES = (16, 32, 48, 64, 128, 256)


def over(dst, src):
    """src over dst, both (r, g, b, a) with straight alpha in 0..1."""
    a = src[3] + dst[3] * (1 - src[3])
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    rgb = [(src[i] * src[3] + dst[i] * dst[3] * (1 - src[3])) / a for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], a)


def inside_rounded_square(x, y, half, radius):
    qx, qy = abs(x) - (half - radius), abs(y) - (half - radius)
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) <= radius


def ridge(x):
    """Height of the mountain line at x (the unit square centred on 0, y up)."""
    return -0.28 + 0.42 * max(0.0, 1 - abs(x + 0.18) / 0.62) + 0.22 * max(0.0, 1 - abs(x - 0.42) / 0.4)


def shade(x, y, thin):
    """The icon at a point; `thin` widens lines so the small sizes stay readable."""
    if not inside_rounded_square(x, y, 0.94, 0.22):
        return (0, 0, 0, 0)
    t = (y + 1) / 2
    c = (0.10 + 0.18 * t, 0.14 + 0.22 * t, 0.28 + 0.30 * t, 1.0)  # dusk, lighter at the top
    h = ridge(x)
    if y < h:
        c = (0.86, 0.90, 0.95, 1.0) if y > h - 0.09 else (0.20, 0.26, 0.34, 1.0)  # snow cap, rock
    d = math.hypot(x, y - 0.02)
    ring = 0.5
    line = 0.045 + thin
    if abs(d - ring) < line / 2:
        c = over(c, (0.98, 0.55, 0.18, 1.0))
    for ax, ay in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        along = x * ax + (y - 0.02) * ay
        across = abs(x * ay - (y - 0.02) * ax)
        if 0.26 < along < 0.72 and across < line / 2:
            c = over(c, (0.98, 0.55, 0.18, 1.0))
    if d < 0.06 + thin:
        c = over(c, (0.95, 0.18, 0.12, 1.0))
    return c


def render(size):
    samples = 4 if size <= 64 else 2
    thin = 0.06 * 16 / size
    rows = bytearray()
    for row in range(size):
        rows.append(0)
        for col in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (col + (sx + 0.5) / samples) / size * 2 - 1
                    y = 1 - (row + (sy + 0.5) / samples) / size * 2
                    r, g, b, a = shade(x, y, thin)
                    acc = [acc[0] + r * a, acc[1] + g * a, acc[2] + b * a, acc[3] + a]
            n = samples * samples
            a = acc[3] / n
            rgb = [acc[i] / acc[3] if acc[3] > 0 else 0.0 for i in range(3)]
            rows += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in (*rgb, a))
    return png(size, size, bytes(rows))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUT_DIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    for size in SIZES:
        with open(os.path.join(sys.argv[1], "icon-%d.png" % size), "wb") as out:
            out.write(render(size))


if __name__ == "__main__":
    main()
