#!/usr/bin/env python3
"""Writes the soldiers' texture atlas, content/textures/soldier_atlas.png: camouflage cloth for
each palette, a face, plain skin, a helmet cover with its band, the vest with its webbing rows,
pouches, a pack, straps and belts, gloves, knee pads, boots and their soles, plain cloth, gun
metal and polymer.

The layout (each region's name and pixel rectangle) is read from the rig description,
content/animation/soldier_rig.json ("atlas"), so the tool and the rig cannot disagree on it.

Every region is drawn as detail around the part's own colour: the rig multiplies it by the
palette colour of the part, so one atlas serves every palette. Each region is scaled so its
linear mean is the same neutral grey: far away, where the renderer shows a texture's mean colour
instead of sampling it (and where mipmaps blend neighbouring regions), every part shows exactly
its palette colour. Regions that wrap round a part (capsules, spheres) tile across their width.

    python3 tools/texgen/make_soldier_atlas.py [--out FILE]
"""

import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_materials import clamp01, fbm, noise  # noqa: E402
from rgba_png import png  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RIG = os.path.join(ROOT, "content", "animation", "soldier_rig.json")
OUT = os.path.join(ROOT, "content", "textures", "soldier_atlas.png")

# The linear mean every region is scaled to (about 0.8 in sRGB): bright enough that little clips.
MEAN = 0.55


class Canvas:
    """A w x h region of (r, g, b) values in sRGB 0..1; (0, 0) is its top left, u runs right and
    v runs up (v = 1 is the top row), as the parts' uv does."""

    def __init__(self, w, h, base):
        self.w, self.h = w, h
        self.px = [tuple(base)] * (w * h)

    def uv(self, i):
        x, y = i % self.w, i // self.w
        return (x + 0.5) / self.w, 1.0 - (y + 0.5) / self.h

    def paint(self, mask, colour, amount=1.0):
        """Blends `colour` over every pixel by mask(u, v) (0..1) times `amount`."""
        for i in range(self.w * self.h):
            u, v = self.uv(i)
            t = mask(u, v) * amount
            if t > 0.0:
                p = self.px[i]
                self.px[i] = tuple(p[k] + (colour[k] - p[k]) * min(t, 1.0) for k in range(3))

    def shade(self, field):
        """Multiplies every pixel by field(i, u, v)."""
        for i in range(self.w * self.h):
            u, v = self.uv(i)
            f = field(i, u, v)
            self.px[i] = tuple(c * f for c in self.px[i])


def band(x, lo, hi, soft=0.01):
    """1 inside [lo, hi], falling to 0 over `soft` outside."""
    if x < lo:
        return clamp01(1.0 - (lo - x) / soft)
    if x > hi:
        return clamp01(1.0 - (x - hi) / soft)
    return 1.0


def wrap(du):
    """The shortest distance round a region that wraps across its width."""
    du = abs(du) % 1.0
    return min(du, 1.0 - du)


def ellipse(cu, cv, ru, rv, soft=0.25):
    def mask(u, v):
        d = math.hypot(wrap(u - cu) / ru, (v - cv) / rv)
        return clamp01((1.0 - d) / soft)
    return mask


def segment(a, b, width):
    """Pixels within `width` of the segment a-b (in uv)."""
    def mask(u, v):
        ax, ay = a
        bx, by = b
        dx, dy = bx - ax, by - ay
        t = clamp01(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy))
        d = math.hypot(u - ax - dx * t, v - ay - dy * t)
        return clamp01((width - d) / (width * 0.4))
    return mask


def grain(c, seed, amount):
    """Fine cloth or leather grain: periodic noise of pixel size."""
    g = noise(c.w, c.w, c.w, seed)  # w x w; a region is never taller than wide
    c.shade(lambda i, u, v: 1.0 + (g[i] - 0.5) * amount)


def weave(c, amount=0.05):
    """A twill weave: faint diagonal ridges a couple of pixels apart."""
    c.shade(lambda i, u, v: 1.0 - amount * (((i % c.w) + (i // c.w)) % 3 == 0))


def edges(c, width, amount):
    """Darkens (amount > 0) or lightens (< 0) the region's border: bound edges of cloth, worn
    edges of metal. On a box each face shows the whole region, so this is the box's edge."""
    def f(i, u, v):
        x, y = i % c.w, i // c.w
        d = min(x, y, c.w - 1 - x, c.h - 1 - y)
        return 1.0 - amount * clamp01(1.0 - d / width)
    c.shade(f)


# ---- camouflage: three patterns, each told apart by its shapes as well as its colours -----------

def camo_blobs(c, layers, seed, cells=5):
    """Blotches of several tones, each layer a threshold of its own periodic noise."""
    fields = [fbm(c.w, cells + k, 4, seed + 7 * k) for k in range(len(layers))]
    for i in range(c.w * c.h):
        for (colour, threshold), f in zip(layers, fields):
            if f[i] > threshold:
                c.px[i] = colour
    weave(c)
    grain(c, seed + 99, 0.08)


def camo_player(c):
    """Arid: sand with soft brown and khaki patches and small dark specks."""
    base = fbm(c.w, 5, 4, 401)
    patch = fbm(c.w, 6, 4, 402)
    specks = fbm(c.w, 10, 2, 403)
    for i in range(c.w * c.h):
        p = (0.95, 0.93, 0.88)
        p = tuple(p[k] + ((0.78, 0.68, 0.55)[k] - p[k]) * clamp01((base[i] - 0.52) * 8) for k in range(3))
        p = tuple(p[k] + ((0.62, 0.50, 0.38)[k] - p[k]) * clamp01((patch[i] - 0.60) * 10) for k in range(3))
        if specks[i] > 0.68:
            p = (0.40, 0.34, 0.28)
        c.px[i] = p
    weave(c)
    grain(c, 404, 0.07)


def camo_woodland(c):
    """Woodland: a light green ground with brown and dark green blotches and black branches."""
    c.px = [(0.92, 0.95, 0.86)] * (c.w * c.h)
    camo_blobs(c, [((0.86, 0.70, 0.52), 0.53), ((0.52, 0.64, 0.46), 0.57), ((0.22, 0.22, 0.20), 0.65)], 411)


def camo_urban(c):
    """Urban: grey-blue squares of four tones (a pattern of pixels, not blotches)."""
    cell = 8
    cells = c.w // cell
    a, b = noise(cells, 4, 4, 421), noise(cells, cells, cells, 422)
    tones = [(0.95, 0.96, 1.0), (0.74, 0.78, 0.88), (0.50, 0.53, 0.62), (0.26, 0.27, 0.31)]
    for i in range(c.w * c.h):
        x, y = (i % c.w) // cell, (i // c.w) // cell
        j = y * cells + x
        t = a[j] * 0.6 + b[j] * 0.4
        k = 0 if t < 0.40 else 1 if t < 0.52 else 2 if t < 0.62 else 3
        c.px[i] = tones[k]
    weave(c)
    grain(c, 423, 0.06)


# ---- the head -------------------------------------------------------------------------------------
# The head is a sphere turned so that its face is at u = 0.5; v = 0.6 meets the helmet's rim, the
# eyes are at v = 0.51, the mouth at 0.35 and the chin at 0.22.

def face(c):
    c.px = [(0.86, 0.86, 0.86)] * (c.w * c.h)
    tone = fbm(c.w, 4, 3, 431)
    c.shade(lambda i, u, v: 0.97 + (tone[i] - 0.5) * 0.08)
    # Short dark hair at the back and sides, and the ears on the sides.
    c.paint(lambda u, v: clamp01((wrap(u - 0.5) - 0.30) * 12) * band(v, 0.35, 1.0, 0.08), (0.30, 0.26, 0.22))
    for side in (0.25, 0.75):
        c.paint(ellipse(side, 0.47, 0.035, 0.08), (0.74, 0.70, 0.68))
        c.paint(ellipse(side, 0.47, 0.018, 0.05), (0.62, 0.56, 0.54), 0.7)
    # Shading: sockets under the brow, cheeks and jaw; a lit nose bridge.
    for du in (-0.045, 0.045):
        c.paint(ellipse(0.5 + du, 0.51, 0.045, 0.05, 0.6), (0.58, 0.52, 0.50), 0.9)
    c.paint(ellipse(0.5, 0.45, 0.014, 0.06, 0.8), (0.98, 0.96, 0.94), 0.6)
    c.paint(ellipse(0.5, 0.41, 0.02, 0.015, 0.7), (0.70, 0.62, 0.60), 0.7)  # under the nose
    for du in (-0.075, 0.075):
        c.paint(ellipse(0.5 + du, 0.33, 0.035, 0.08, 0.9), (0.74, 0.70, 0.70), 0.5)  # jaw
    c.paint(ellipse(0.5, 0.25, 0.06, 0.05, 0.9), (0.70, 0.66, 0.66), 0.5)  # under the chin
    # Eyes: whites, dark irises, an upper lid line; thick brows above.
    for du in (-0.045, 0.045):
        c.paint(ellipse(0.5 + du, 0.51, 0.027, 0.02, 0.3), (1.0, 1.0, 1.0))
        c.paint(ellipse(0.5 + du, 0.507, 0.012, 0.018, 0.3), (0.16, 0.12, 0.09))
        c.paint(segment((0.5 + du - 0.027, 0.522), (0.5 + du + 0.027, 0.526), 0.007), (0.20, 0.16, 0.14))
        c.paint(segment((0.5 + du - 0.03, 0.548), (0.5 + du + 0.026, 0.556), 0.012), (0.18, 0.15, 0.12))
    # Mouth: a dark line with a lower lip.
    c.paint(segment((0.455, 0.355), (0.545, 0.355), 0.010), (0.36, 0.20, 0.18))
    c.paint(ellipse(0.5, 0.333, 0.032, 0.014, 0.6), (0.74, 0.56, 0.54), 0.7)
    # The helmet's chin strap: from the rim in front of each ear down under the chin.
    for s in (-1, 1):
        c.paint(segment((0.5 + s * 0.21, 0.62), (0.5 + s * 0.11, 0.24), 0.012), (0.22, 0.21, 0.19))
        c.paint(segment((0.5 + s * 0.11, 0.24), (0.5, 0.19), 0.012), (0.22, 0.21, 0.19))
    grain(c, 432, 0.05)


def skin(c):
    c.px = [(0.90, 0.90, 0.90)] * (c.w * c.h)
    tone = fbm(c.w, 4, 3, 441)
    c.shade(lambda i, u, v: 0.96 + (tone[i] - 0.5) * 0.10)
    grain(c, 442, 0.04)


def helmet(c):
    """A cloth cover over the shell: seams, a dark band round it above the rim with scraps of
    scrim tucked in, the cloth lighter toward the crown."""
    c.px = [(0.88, 0.88, 0.86)] * (c.w * c.h)
    lumps = fbm(c.w, 5, 3, 451)
    c.shade(lambda i, u, v: (0.86 + 0.16 * v) * (0.95 + (lumps[i] - 0.5) * 0.2))
    for su in (0.0, 0.25, 0.5, 0.75):  # seams from the crown
        c.paint(lambda u, v, su=su: clamp01(1.0 - wrap(u - su) * 160) * band(v, 0.45, 0.95, 0.05),
                (0.55, 0.55, 0.52), 0.8)
    c.paint(lambda u, v: band(v, 0.55, 0.63, 0.01), (0.22, 0.22, 0.20))
    scrim = fbm(c.w, 12, 2, 452)
    at = lambda u, v: int((1.0 - v) * c.h) * c.w + int(u * c.w)  # noqa: E731 (the pixel under u, v)
    c.paint(lambda u, v: band(v, 0.52, 0.70, 0.03) * clamp01((scrim[at(u, v)] - 0.62) * 9), (0.62, 0.66, 0.48))
    c.paint(lambda u, v: band(v, 0.0, 0.42, 0.02), (0.62, 0.62, 0.60), 0.6)  # the shell's underside
    weave(c)
    grain(c, 453, 0.08)


# ---- gear -------------------------------------------------------------------------------------

def vest(c):
    """The plate carrier: bound edges, rows of webbing loops across, a pocket flap at the top."""
    c.px = [(0.86, 0.86, 0.84)] * (c.w * c.h)
    weave(c, 0.06)
    for k in range(6):  # webbing rows, one every 12 % of the height, stitched every 12 % across
        lo = 0.08 + k * 0.11
        c.paint(lambda u, v, lo=lo: band(v, lo, lo + 0.055, 0.006), (0.62, 0.62, 0.60))
        c.paint(lambda u, v, lo=lo: band(v, lo + 0.055, lo + 0.07, 0.004), (0.40, 0.40, 0.38), 0.7)
    c.paint(lambda u, v: band(v, 0.06, 0.74, 0.005) * clamp01(1.0 - abs(u * 8.0 - round(u * 8.0)) * 14),
            (0.35, 0.35, 0.33), 0.7)
    c.paint(lambda u, v: band(u, 0.18, 0.82, 0.005) * band(v, 0.80, 0.93, 0.005), (0.72, 0.72, 0.70))
    c.paint(lambda u, v: band(u, 0.18, 0.82, 0.005) * band(v, 0.78, 0.80, 0.005), (0.32, 0.32, 0.30))
    edges(c, 7, 0.45)
    grain(c, 461, 0.08)


def pouch(c):
    """A magazine pouch: the flap over its top third with a shadow under it, a strap and buckle
    down the middle, bound edges."""
    c.px = [(0.84, 0.84, 0.82)] * (c.w * c.h)
    weave(c, 0.06)
    c.paint(lambda u, v: band(v, 0.62, 1.0, 0.005), (0.96, 0.96, 0.94))
    c.paint(lambda u, v: band(v, 0.57, 0.62, 0.005), (0.38, 0.38, 0.36))
    c.paint(lambda u, v: band(u, 0.42, 0.58, 0.005) * band(v, 0.25, 0.85, 0.005), (0.48, 0.48, 0.46))
    c.paint(lambda u, v: band(u, 0.40, 0.60, 0.005) * band(v, 0.36, 0.46, 0.005), (0.22, 0.22, 0.22))
    edges(c, 9, 0.5)
    grain(c, 471, 0.08)


def pack(c):
    """The pack on the back: two shoulder straps, a top flap and a compression strap across."""
    c.px = [(0.86, 0.86, 0.84)] * (c.w * c.h)
    weave(c, 0.06)
    c.paint(lambda u, v: band(v, 0.72, 1.0, 0.005), (0.97, 0.97, 0.95))
    c.paint(lambda u, v: band(v, 0.69, 0.72, 0.005), (0.40, 0.40, 0.38))
    for cu in (0.22, 0.78):
        c.paint(lambda u, v, cu=cu: band(u, cu - 0.07, cu + 0.07, 0.005), (0.46, 0.46, 0.44))
    c.paint(lambda u, v: band(v, 0.30, 0.36, 0.005), (0.50, 0.50, 0.48))
    edges(c, 8, 0.45)
    grain(c, 481, 0.08)


def webbing(c):
    """Straps and belts: woven nylon along the strap, stitched near both edges, a buckle."""
    c.px = [(0.80, 0.80, 0.78)] * (c.w * c.h)
    c.shade(lambda i, u, v: 1.0 - 0.10 * ((i // c.w) % 4 == 0))
    for lo in (0.12, 0.84):  # dashed stitching
        c.paint(lambda u, v, lo=lo: band(v, lo, lo + 0.03, 0.004) * (int(u * c.w) % 6 < 4), (0.50, 0.50, 0.48))
    c.paint(lambda u, v: band(u, 0.44, 0.56, 0.004) * band(v, 0.06, 0.94, 0.004), (1.0, 1.0, 1.0))
    c.paint(lambda u, v: band(u, 0.465, 0.535, 0.004) * band(v, 0.25, 0.75, 0.004), (0.30, 0.30, 0.30))
    edges(c, 4, 0.35)
    grain(c, 491, 0.06)


def glove(c):
    """Leather: fingers in the lower half, a padded knuckle strip, the cuff at the top."""
    c.px = [(0.86, 0.86, 0.86)] * (c.w * c.h)
    grain(c, 501, 0.14)
    for k in range(1, 4):
        c.paint(lambda u, v, k=k: clamp01(1.0 - abs(u - k / 4.0) * 90) * band(v, 0.0, 0.45, 0.02),
                (0.40, 0.40, 0.40))
    c.paint(lambda u, v: band(v, 0.46, 0.60, 0.01), (0.52, 0.52, 0.52))
    c.paint(lambda u, v: band(v, 0.85, 1.0, 0.01), (0.62, 0.62, 0.62))
    edges(c, 6, 0.3)


def kneepad(c):
    """A hard cap on a strap: the rounded cap with a highlight, the strap above and below."""
    c.px = [(0.55, 0.55, 0.53)] * (c.w * c.h)
    c.paint(ellipse(0.5, 0.5, 0.42, 0.40, 0.15), (0.92, 0.92, 0.90))
    c.paint(ellipse(0.45, 0.60, 0.20, 0.16, 0.8), (1.0, 1.0, 1.0), 0.6)
    c.paint(lambda u, v: band(v, 0.46, 0.54, 0.01) * clamp01((abs(u - 0.5) - 0.36) * 30), (0.35, 0.35, 0.33))
    grain(c, 511, 0.06)


def boot(c):
    """The boot's upper round the shin: leather, laces criss-crossed down the front (u = 0, where
    the shape's seam is), a padded collar at the top and the sole's edge at the bottom."""
    c.px = [(0.84, 0.84, 0.84)] * (c.w * c.h)
    grain(c, 521, 0.16)
    c.paint(lambda u, v: clamp01((0.09 - wrap(u)) * 60), (0.45, 0.45, 0.45))  # the tongue
    for k in range(6):  # each crossing: two laces from side to side of the tongue
        y = 0.14 + k * 0.12
        for a, b in (((-0.07, y), (0.07, y + 0.08)), ((0.07, y), (-0.07, y + 0.08))):
            lace = segment(a, b, 0.012)
            c.paint(lambda u, v, lace=lace: lace(u if u < 0.5 else u - 1.0, v), (1.0, 1.0, 0.98))
    c.paint(lambda u, v: band(v, 0.86, 1.0, 0.01), (0.55, 0.55, 0.55))
    c.paint(lambda u, v: band(v, 0.0, 0.08, 0.01), (0.25, 0.25, 0.25))


def sole(c):
    """The foot: leather above, a thick dark sole with a lighter welt line below."""
    c.px = [(0.86, 0.86, 0.86)] * (c.w * c.h)
    grain(c, 531, 0.14)
    c.paint(lambda u, v: band(v, 0.0, 0.32, 0.01), (0.22, 0.22, 0.22))
    c.paint(lambda u, v: band(v, 0.32, 0.37, 0.01), (0.60, 0.58, 0.55))
    c.paint(lambda u, v: band(v, 0.88, 1.0, 0.02), (0.62, 0.62, 0.62))


def plain(c):
    c.px = [(0.86, 0.86, 0.84)] * (c.w * c.h)
    weave(c)
    grain(c, 541, 0.08)


def metal(c):
    """Gun metal: brushed along its length, worn bright on the edges."""
    c.px = [(0.80, 0.80, 0.82)] * (c.w * c.h)
    streak = noise(c.w, 2, c.w, 551)
    c.shade(lambda i, u, v: 0.92 + streak[i] * 0.16)
    edges(c, 5, -0.35)
    grain(c, 552, 0.05)


def polymer(c):
    """Moulded polymer: a fine stipple, slightly worn edges."""
    c.px = [(0.82, 0.82, 0.82)] * (c.w * c.h)
    grain(c, 561, 0.14)
    edges(c, 5, -0.2)


DRAW = {
    "camo_player": camo_player, "camo_woodland": camo_woodland, "camo_urban": camo_urban,
    "face": face, "skin": skin, "helmet": helmet, "vest": vest, "pouch": pouch, "pack": pack,
    "webbing": webbing, "glove": glove, "kneepad": kneepad, "boot": boot, "sole": sole,
    "plain": plain, "metal": metal, "polymer": polymer,
}


def to_linear(c):
    return c ** 2.2


def normalise(px):
    """Scales each channel (in linear light) so the region's mean is MEAN; a few rounds, as what
    clips at white lowers the mean again."""
    lin = [[to_linear(clamp01(p[k])) for k in range(3)] for p in px]
    for _ in range(4):
        for k in range(3):
            mean = sum(p[k] for p in lin) / len(lin)
            s = MEAN / max(mean, 1e-6)
            for p in lin:
                p[k] = min(1.0, p[k] * s)
    return [tuple(p[k] ** (1 / 2.2) for k in range(3)) for p in lin]


def layout():
    with open(RIG) as fh:
        atlas = json.load(fh)["atlas"]
    return atlas["size"], atlas["regions"]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=OUT, help="file to write (content/textures/soldier_atlas.png)")
    args = parser.parse_args(argv)
    (w, h), regions = layout()
    unknown = sorted(set(regions) - set(DRAW))
    if unknown:
        sys.exit("the rig names regions this tool does not draw: " + ", ".join(unknown))
    image = [(MEAN ** (1 / 2.2),) * 3] * (w * h)
    for name, (x, y, rw, rh) in sorted(regions.items()):
        c = Canvas(rw, rh, (0.85, 0.85, 0.85))
        DRAW[name](c)
        for i, p in enumerate(normalise(c.px)):
            image[(y + i // rw) * w + x + i % rw] = p
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            r, g, b = image[y * w + x]
            rows += bytes((int(clamp01(r) * 255 + 0.5), int(clamp01(g) * 255 + 0.5), int(clamp01(b) * 255 + 0.5), 255))
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "wb") as fh:
        fh.write(png(w, h, bytes(rows)))
    print("wrote", os.path.relpath(args.out, ROOT))


if __name__ == "__main__":
    main()
