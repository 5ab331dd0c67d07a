# Baked corner occlusion for scenes built of boxes: the play scene's and the menu's generators give
# every box a cornerOcclusion from the boxes round it and the ground at height 0.
import math

AO_REACH = 0.7      # metres round a corner that count toward its occlusion
AO_STRENGTH = 0.65  # how dark a corner gets with every sample blocked
AO_CELL = 8.0       # metres per cell of the grid the occluders are binned in


def inside(form, x, y, z, pad=0.0):
    """Whether (x, y, z) lies in the box `form` = (centre x, z, half size x, z, yaw in degrees,
    bottom, top), grown by `pad` on every side."""
    cx, cz, hx, hz, yaw, y0, y1 = form
    if not (y0 - pad < y < y1 + pad):
        return False
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    dx, dz = x - cx, z - cz
    lx, lz = dx * c - dz * s, dx * s + dz * c
    return abs(lx) < hx + pad and abs(lz) < hz + pad


def bake(occluders):
    """Ambient occlusion at the 8 corners of every box's bounds, written as the renderer's
    cornerOcclusion: the share of points in a small cube round the corner (those outside the box
    itself) that lie in the ground or in another box. Darkens the foot of walls, corners where
    walls meet and the tops of walls under a roof's overhang; the renderer blends it across.
    `occluders`: (form as for inside(), the MeshRenderer dict to write into or None for a shape
    that only shades others, whether a cube)."""
    grid = {}
    for index, (form, _, _) in enumerate(occluders):
        cx, cz, hx, hz = form[0], form[1], form[2], form[3]
        reach = math.hypot(hx, hz) + AO_REACH
        for gx in range(int(math.floor((cx - reach) / AO_CELL)), int(math.floor((cx + reach) / AO_CELL)) + 1):
            for gz in range(int(math.floor((cz - reach) / AO_CELL)), int(math.floor((cz + reach) / AO_CELL)) + 1):
                grid.setdefault((gx, gz), []).append(index)
    steps = [AO_REACH * (k + 0.5) / 2 for k in range(-2, 2)]  # 4 per axis, none on the corner's planes
    for index, (form, renderer, is_cube) in enumerate(occluders):
        if renderer is None:
            continue
        cx, cz, hx, hz, yaw, y0, y1 = form
        c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        values = []
        for corner in range(8):
            sx = 1 if corner & 1 else -1
            sz = 1 if corner & 2 else -1
            top = bool(corner & 4)
            lx, lz = sx * hx, sz * hz
            x, z = cx + lx * c + lz * s, cz - lx * s + lz * c
            y = y1 if top else y0
            near = [i for i in grid.get((int(math.floor(x / AO_CELL)), int(math.floor(z / AO_CELL))), [])
                    if i != index and y0 - AO_REACH < occluders[i][0][6] and occluders[i][0][5] < y1 + AO_REACH
                    and inside(occluders[i][0], x, y, z, AO_REACH * 1.5)]
            blocked = total = 0
            for oy in steps:
                for ox in steps:
                    for oz in steps:
                        px, py, pz = x + ox, y + oy, z + oz
                        if inside(form, px, py, pz):
                            continue
                        total += 1
                        if py < 0.0 or any(inside(occluders[i][0], px, py, pz) for i in near):
                            blocked += 1
            values.append(1.0 - AO_STRENGTH * blocked / max(1, total))
        if min(values) < 0.97:
            renderer["cornerOcclusion"] = [round(v, 2) for v in values]
