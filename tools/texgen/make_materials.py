#!/usr/bin/env python3
"""Writes the tiling surface textures of the world into content/textures/: concrete, brick,
plaster, corrugated and rusted metal, wood, sandbag cloth, asphalt, dirt, grass, rock, bark,
leaves, camouflage cloth and skin; and the density of the sky's cloud layer.

Every texture tiles seamlessly (all noise is periodic over the image), is drawn from fixed seeds
(the same bytes on every run) and is meant to be tinted by its material's colour: the surfaces a
designer colours (plaster, concrete, corrugated metal, camouflage, skin) are kept light and
nearly neutral, the others carry their own colour. The renderer builds the mipmaps.

    python3 tools/texgen/make_materials.py [--only NAME ...] [--size N]
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rgba_png import png  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT_DIR = os.path.join(ROOT, "content", "textures")


def hash01(ix, iy, seed):
    h = (ix * 374761393 + iy * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def lattice(cells_x, cells_y, seed):
    return [[hash01(i, j, seed) for i in range(cells_x)] for j in range(cells_y)]


def noise(size, cells_x, cells_y, seed):
    """Value noise with `cells` lattice cells across the image, wrapping at its edges: a list of
    size * size values in 0..1, row by row."""
    lat = lattice(cells_x, cells_y, seed)
    out = [0.0] * (size * size)
    sx, sy = cells_x / size, cells_y / size
    cols = []
    for x in range(size):
        gx = x * sx
        ix = int(gx)
        f = gx - ix
        cols.append((ix % cells_x, (ix + 1) % cells_x, f * f * (3 - 2 * f)))
    for y in range(size):
        gy = y * sy
        iy = int(gy)
        f = gy - iy
        fy = f * f * (3 - 2 * f)
        r0, r1 = lat[iy % cells_y], lat[(iy + 1) % cells_y]
        base = y * size
        for x, (i0, i1, fx) in enumerate(cols):
            a = r0[i0] + (r0[i1] - r0[i0]) * fx
            b = r1[i0] + (r1[i1] - r1[i0]) * fx
            out[base + x] = a + (b - a) * fy
    return out


def fbm(size, cells, octaves, seed, stretch=(1, 1), gain=0.5):
    """Octaves of value noise, each twice as fine: 0..1 (about 0.5 on average)."""
    total = [0.0] * (size * size)
    amp, norm = 1.0, 0.0
    for o in range(octaves):
        c = cells << o
        layer = noise(size, max(1, min(size, c * stretch[0])), max(1, min(size, c * stretch[1])), seed + 17 * o)
        for i, v in enumerate(layer):
            total[i] += v * amp
        norm += amp
        amp *= gain
    return [v / norm for v in total]


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def mix(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(3))


def smooth(e0, e1, v):
    t = clamp01((v - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def encode(size, pixels):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            r, g, b = pixels[y * size + x]
            rows += bytes((int(clamp01(r) * 255 + 0.5), int(clamp01(g) * 255 + 0.5),
                           int(clamp01(b) * 255 + 0.5), 255))
    return png(size, size, bytes(rows))


# ---------------------------------------------------------------------------------------------
# The materials. Each takes the image size and returns size * size (r, g, b) values in 0..1.

def concrete(n):
    big, fine, grain = fbm(n, 4, 4, 11), fbm(n, 32, 2, 12), noise(n, n, n, 13)
    out = []
    for i in range(n * n):
        y = i // n
        v = 0.80 + (big[i] - 0.5) * 0.22 + (fine[i] - 0.5) * 0.10 + (grain[i] - 0.5) * 0.06
        if grain[i] > 0.985:  # air pockets
            v -= 0.22
        if y % (n // 2) in (0, 1):  # formwork joints
            v -= 0.10
        out.append((v, v * 0.99, v * 0.96))
    return out


def brick(n):
    courses, per = 8, 4
    ch, bw = n // courses, n // per
    mortar = max(2, n // 96)
    tone = fbm(n, 8, 3, 21)
    grain = noise(n, n, n, 22)
    out = []
    for i in range(n * n):
        x, y = i % n, i // n
        row = y // ch
        shift = (bw // 2) if row % 2 else 0
        bx = (x + shift) % n
        col = bx // bw
        in_mortar = (y % ch) < mortar or (bx % bw) < mortar
        if in_mortar:
            v = 0.72 + (grain[i] - 0.5) * 0.12
            out.append((v, v * 0.97, v * 0.9))
            continue
        k = hash01(col, row, 23)
        base = mix((0.56, 0.24, 0.16), (0.70, 0.38, 0.26), k)
        if hash01(col, row, 24) > 0.85:
            base = mix(base, (0.36, 0.18, 0.14), 0.6)
        d = 0.86 + (tone[i] - 0.5) * 0.35 + (grain[i] - 0.5) * 0.12
        out.append(tuple(c * d for c in base))
    return out


def plaster(n):
    blotch, fine, grain = fbm(n, 3, 4, 31), fbm(n, 24, 2, 32), noise(n, n, n, 33)
    out = []
    for i in range(n * n):
        v = 0.86 + (blotch[i] - 0.5) * 0.16 + (fine[i] - 0.5) * 0.08 + (grain[i] - 0.5) * 0.05
        stain = smooth(0.62, 0.78, blotch[i]) * 0.10
        out.append((v - stain * 0.8, v - stain, v - stain * 1.3))
    return out


def corrugated(n):
    ridges = 8
    streak = fbm(n, 2, 3, 41, stretch=(4, 1))
    grain = noise(n, n, n, 42)
    out = []
    for i in range(n * n):
        x = i % n
        s = math.sin(2 * math.pi * ridges * x / n)
        v = 0.74 + s * 0.16 + (streak[i] - 0.5) * 0.18 + (grain[i] - 0.5) * 0.05
        out.append((v, v, v * 1.02))
    return out


def rust(n):
    patch, fine, grain = fbm(n, 4, 4, 51), fbm(n, 32, 2, 52), noise(n, n, n, 53)
    metal, dark, orange = (0.46, 0.45, 0.44), (0.28, 0.14, 0.08), (0.62, 0.32, 0.14)
    out = []
    for i in range(n * n):
        t = smooth(0.40, 0.62, patch[i])
        c = mix(metal, mix(orange, dark, fine[i]), t)
        d = 0.9 + (grain[i] - 0.5) * 0.2
        out.append(tuple(v * d for v in c))
    return out


def wood(n):
    planks = 4
    pw = n // planks
    warp = fbm(n, 4, 3, 61, stretch=(1, 2))
    grain = noise(n, n, n, 62)
    out = []
    for i in range(n * n):
        x, y = i % n, i // n
        p = x // pw
        k = hash01(p, 0, 63)
        ring = math.sin((x * 0.35 + warp[i] * 18.0 + k * 40.0) * 1.3) * 0.5 + 0.5
        base = mix((0.50, 0.34, 0.20), (0.64, 0.46, 0.28), k)
        c = mix(base, (0.38, 0.25, 0.14), ring * 0.45)
        d = 0.95 + (grain[i] - 0.5) * 0.1
        if x % pw < 2:  # the gap between planks
            d *= 0.45
        if (y + int(k * n)) % n < 2 and hash01(p, 1, 64) > 0.5:  # a butt joint
            d *= 0.55
        out.append(tuple(v * d for v in c))
    return out


def sandbag(n):
    weave = max(2, n // 64)
    blotch, grain = fbm(n, 4, 3, 71), noise(n, n, n, 72)
    out = []
    for i in range(n * n):
        x, y = i % n, i // n
        over = ((x // weave) + (y // weave)) % 2
        thread = math.sin(math.pi * ((x if over else y) % weave + 0.5) / weave)
        v = 0.80 + thread * 0.10 + (blotch[i] - 0.5) * 0.20 + (grain[i] - 0.5) * 0.08
        out.append((v * 0.78, v * 0.68, v * 0.48))
    return out


def asphalt(n):
    tone, grain, stones = fbm(n, 4, 3, 81), noise(n, n, n, 82), noise(n, n // 2, n // 2, 83)
    out = []
    for i in range(n * n):
        v = 0.30 + (tone[i] - 0.5) * 0.08 + (grain[i] - 0.5) * 0.10
        if stones[i] > 0.80:
            v += 0.12
        elif stones[i] < 0.12:
            v -= 0.06
        out.append((v, v, v * 1.03))
    return out


def dirt(n):
    tone, fine, pebbles = fbm(n, 4, 4, 91), fbm(n, 32, 2, 92), noise(n, n // 4, n // 4, 93)
    out = []
    for i in range(n * n):
        c = mix((0.40, 0.30, 0.20), (0.55, 0.44, 0.31), tone[i])
        d = 0.9 + (fine[i] - 0.5) * 0.35
        if pebbles[i] > 0.86:
            c, d = (0.58, 0.55, 0.50), d * (0.8 + pebbles[i] * 0.2)
        out.append(tuple(v * d for v in c))
    return out


def grass(n):
    patch = fbm(n, 3, 4, 101)
    blades = fbm(n, 64, 2, 102, stretch=(1, 1))
    grain = noise(n, n, n, 103)
    out = []
    for i in range(n * n):
        c = mix((0.26, 0.42, 0.14), (0.42, 0.52, 0.20), patch[i])
        c = mix(c, (0.52, 0.50, 0.28), smooth(0.68, 0.85, patch[i]) * 0.5)  # dry patches
        d = 0.82 + (blades[i] - 0.5) * 0.5 + (grain[i] - 0.5) * 0.16
        out.append(tuple(v * d for v in c))
    return out


def rock(n):
    tone, fine = fbm(n, 4, 5, 111), fbm(n, 16, 3, 112)
    crack = fbm(n, 6, 3, 113)
    out = []
    for i in range(n * n):
        c = mix((0.42, 0.40, 0.37), (0.64, 0.61, 0.56), tone[i])
        d = 0.88 + (fine[i] - 0.5) * 0.4
        ridge = abs(crack[i] - 0.5)
        if ridge < 0.02:
            d *= 0.55 + ridge * 20
        out.append(tuple(v * d for v in c))
    return out


def bark(n):
    furrow = fbm(n, 6, 3, 121)
    along = fbm(n, 2, 3, 122, stretch=(6, 1))  # long furrows down the trunk
    grain = noise(n, n, n, 123)
    out = []
    for i in range(n * n):
        f = abs(along[i] * 0.7 + furrow[i] * 0.3 - 0.5) * 2.0
        c = mix((0.20, 0.14, 0.09), (0.42, 0.32, 0.22), smooth(0.05, 0.5, f))
        d = 0.9 + (grain[i] - 0.5) * 0.2
        out.append(tuple(v * d for v in c))
    return out


def leaves(n):
    base = fbm(n, 4, 3, 131)
    out = [mix((0.10, 0.20, 0.07), (0.16, 0.28, 0.10), base[i]) for i in range(n * n)]
    # Overlapping leaf shapes, each an ellipse along a random angle, lighter toward the sun side.
    count = n * n // 90
    for k in range(count):
        cx, cy = hash01(k, 1, 134) * n, hash01(k, 2, 134) * n
        ang = hash01(k, 3, 134) * math.pi
        length, width = n * (0.03 + hash01(k, 4, 134) * 0.03), n * 0.014
        shade = mix((0.18, 0.34, 0.10), (0.36, 0.50, 0.16), hash01(k, 5, 134))
        ca, sa = math.cos(ang), math.sin(ang)
        r = int(length) + 1
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                u = (dx * ca + dy * sa) / length
                v = (-dx * sa + dy * ca) / width
                q = u * u + v * v
                if q < 1.0:
                    x, y = int(cx + dx) % n, int(cy + dy) % n
                    lit = 0.8 + 0.3 * (1 - q) + 0.15 * u
                    out[y * n + x] = tuple(c * lit for c in shade)
    return out


def camo(n):
    """Four shades of a woodland pattern in grey, so the soldier's colour gives the palette."""
    a, b, c = fbm(n, 3, 4, 141), fbm(n, 4, 4, 142), fbm(n, 5, 3, 143)
    grain = noise(n, n, n, 144)
    out = []
    for i in range(n * n):
        v = 0.92
        if a[i] > 0.55:
            v = 0.70
        if b[i] > 0.60:
            v = 0.50
        if c[i] > 0.64:
            v = 0.32
        v += (grain[i] - 0.5) * 0.06
        out.append((v, v, v))
    return out


def skin(n):
    tone, fine = fbm(n, 4, 3, 151), noise(n, n // 2, n // 2, 152)
    out = []
    for i in range(n * n):
        c = mix((0.86, 0.66, 0.54), (0.92, 0.74, 0.62), tone[i])
        d = 0.96 + (fine[i] - 0.5) * 0.06
        out.append(tuple(v * d for v in c))
    return out


def clouds(n):
    """Cloud density in grey: billows of five octaves, about half the sky clear."""
    big, detail = fbm(n, 3, 5, 161, gain=0.55), fbm(n, 12, 3, 162)
    out = []
    for i in range(n * n):
        v = clamp01((big[i] - 0.5) * 2.2 + 0.5 + (detail[i] - 0.5) * 0.35)
        out.append((v, v, v))
    return out


MATERIALS = {
    "concrete": concrete, "brick": brick, "plaster": plaster, "metal_corrugated": corrugated,
    "metal_rust": rust, "wood": wood, "sandbag": sandbag, "asphalt": asphalt, "dirt": dirt,
    "grass": grass, "rock": rock, "bark": bark, "leaves": leaves, "camo": camo, "skin": skin, "clouds": clouds,
}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--only", nargs="*", choices=sorted(MATERIALS), help="write only these")
    parser.add_argument("--size", type=int, default=256, help="pixels per side, a power of two (256)")
    parser.add_argument("--out", default=OUT_DIR, help="folder to write into (content/textures)")
    args = parser.parse_args(argv)
    if args.size < 16 or args.size & (args.size - 1):
        parser.error("--size must be a power of two of at least 16")
    os.makedirs(args.out, exist_ok=True)
    for name in args.only or sorted(MATERIALS):
        path = os.path.join(args.out, name + ".png")
        with open(path, "wb") as fh:
            fh.write(encode(args.size, MATERIALS[name](args.size)))
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
