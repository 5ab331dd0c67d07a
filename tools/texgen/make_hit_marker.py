#!/usr/bin/env python3
"""Draws the hit marker's artwork, content/textures/hit_marker.png: a short arc of a ring round
the crosshair with an arrowhead pointing outward, white with a dark rim, in alpha over nothing.

The image is laid out for templates/hit_marker.json: shown at 96 x 48 UI units with its pivot at
(0.5, -2.25), the ring's centre is that pivot, 108 units below the image's lower edge, so turning
the marker about its pivot swings the arc round the screen centre. The Image's colour tints the
white (the rim stays dark). Same bytes on every run; the PNG is committed and this script is kept
to change it. From the repository root:
    python3 tools/texgen/make_hit_marker.py content/textures/hit_marker.png
"""

import math
import sys

from rgba_png import png

# UI units of the shown image, its pivot, and texture pixels per unit.
SIZE = (96.0, 48.0)
PIVOT = (0.5, -2.25)
PIXELS_PER_UNIT = 4
SUPERSAMPLE = 4

# The shape, in UI units from the ring's centre (y toward the top of the image).
ARC_RADIUS = 121.0
ARC_HALF_WIDTH = 3.0
ARC_HALF_ANGLE = math.radians(17.0)
ARROW_TIP = 146.0
ARROW_BASE = 125.0
ARROW_HALF_BASE = 10.0
RIM = 1.5


def arc_distance(x, y):
    """Signed distance to the arc band with round ends (negative inside)."""
    angle = math.atan2(x, y)  # 0 straight up
    if abs(angle) <= ARC_HALF_ANGLE:
        return abs(math.hypot(x, y) - ARC_RADIUS) - ARC_HALF_WIDTH
    end = math.copysign(ARC_HALF_ANGLE, angle)
    ex, ey = ARC_RADIUS * math.sin(end), ARC_RADIUS * math.cos(end)
    return math.hypot(x - ex, y - ey) - ARC_HALF_WIDTH


def arrow_distance(x, y):
    """Signed distance to the arrowhead triangle (negative inside), exact enough for a rim."""
    corners = [(0.0, ARROW_TIP), (ARROW_HALF_BASE, ARROW_BASE), (-ARROW_HALF_BASE, ARROW_BASE)]
    worst = -math.inf
    for i in range(3):
        ax, ay = corners[i]
        bx, by = corners[(i + 1) % 3]
        # Outward normal of edge a->b for a clockwise triangle.
        nx, ny = ay - by, bx - ax
        length = math.hypot(nx, ny)
        worst = max(worst, ((x - ax) * nx + (y - ay) * ny) / length)
    return worst


def shape_distance(x, y):
    return min(arc_distance(x, y), arrow_distance(x, y))


def render():
    width = int(SIZE[0] * PIXELS_PER_UNIT)
    height = int(SIZE[1] * PIXELS_PER_UNIT)
    bottom = -PIVOT[1] * SIZE[1]  # the image's lower edge above the ring's centre, in units
    left = -PIVOT[0] * SIZE[0]
    rows = []
    for row in range(height):  # the first row is the top of the image
        line = bytearray([0])  # PNG filter: none
        for col in range(width):
            body = rim = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    u = (col + (sx + 0.5) / SUPERSAMPLE) / PIXELS_PER_UNIT
                    v = (height - row - (sy + 0.5) / SUPERSAMPLE) / PIXELS_PER_UNIT
                    d = shape_distance(left + u, bottom + v)
                    if d <= 0.0:
                        body += 1
                    elif d <= RIM:
                        rim += 1
            n = SUPERSAMPLE * SUPERSAMPLE
            alpha = (body + rim) / n
            grey = body / (body + rim) if body + rim else 0.0
            g = round(255 * grey)
            line += bytes([g, g, g, round(255 * alpha)])
        rows.append(bytes(line))
    return width, height, b"".join(rows)




def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_hit_marker.py OUT.png")
    width, height, raw = render()
    with open(sys.argv[1], "wb") as out:
        out.write(png(width, height, raw))


if __name__ == "__main__":
    main()
