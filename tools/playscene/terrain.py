# The play world's ground: a height field with gentle relief in the open fields and a painted
# splat map (grass, dirt, concrete, mud), written as content/terrain/play.json with its two maps.
# Everything that stands on the ground (buildings, roads, start areas, posts, routes, cars) stands
# on flat ground at height 0: relief only rises well away from them. Same bytes on every run.
import math
import os
import struct
import zlib

# The ground's extent (the old ground box): x -40 .. 230, z -70 .. 220.
X0, Z0, SX, SZ = -40.0, -70.0, 270.0, 290.0
HEIGHT_RES = 129     # samples per side of the height map (about 2.1 m apart)
SPLAT_RES = 512      # splat cells per side (about 0.55 m)
RELIEF = 1.6         # metres at the top of the gentlest hills
FLAT_MARGIN = 3.0    # metres of flat ground round everything that stands on it
RAMP = 12.0          # metres over which the relief rises to full height

GRASS, DIRT, CONCRETE, MUD = 0, 1, 2, 3


def png(width, height, rows, channels):
    """`rows` top row first, each a bytes object of width * channels values."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    colour = {1: 0, 3: 2, 4: 6}[channels]
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def hash01(ix, iz, seed):
    h = (ix * 374761393 + iz * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, z, cell, seed):
    gx, gz = x / cell, z / cell
    ix, iz = math.floor(gx), math.floor(gz)
    fx, fz = gx - ix, gz - iz
    fx, fz = fx * fx * (3 - 2 * fx), fz * fz * (3 - 2 * fz)
    a, b = hash01(ix, iz, seed), hash01(ix + 1, iz, seed)
    c, d = hash01(ix, iz + 1, seed), hash01(ix + 1, iz + 1, seed)
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz


def distance_field(res, cell_x, cell_z, rects, points):
    """Metres from each grid sample to the nearest feature (a rectangle or a point with a radius),
    by a chamfer pass over the grid."""
    inf = 1e9
    d = [[inf] * res for _ in range(res)]
    for iz in range(res):
        z = Z0 + iz * cell_z
        for ix in range(res):
            x = X0 + ix * cell_x
            best = inf
            for (x0, z0, x1, z1) in rects:
                dx = max(x0 - x, 0.0, x - x1)
                dz = max(z0 - z, 0.0, z - z1)
                if dx < 3 * cell_x and dz < 3 * cell_z:
                    best = min(best, math.hypot(dx, dz))
            for (px, pz, pr) in points:
                dd = math.hypot(x - px, z - pz) - pr
                if dd < 3 * cell_x:
                    best = min(best, max(0.0, dd))
            d[iz][ix] = best
    diag = math.hypot(cell_x, cell_z)
    for _ in range(2):
        for iz in range(res):
            for ix in range(res):
                v = d[iz][ix]
                if ix > 0: v = min(v, d[iz][ix - 1] + cell_x)
                if iz > 0: v = min(v, d[iz - 1][ix] + cell_z)
                if ix > 0 and iz > 0: v = min(v, d[iz - 1][ix - 1] + diag)
                if ix < res - 1 and iz > 0: v = min(v, d[iz - 1][ix + 1] + diag)
                d[iz][ix] = v
        for iz in range(res - 1, -1, -1):
            for ix in range(res - 1, -1, -1):
                v = d[iz][ix]
                if ix < res - 1: v = min(v, d[iz][ix + 1] + cell_x)
                if iz < res - 1: v = min(v, d[iz + 1][ix] + cell_z)
                if ix < res - 1 and iz < res - 1: v = min(v, d[iz + 1][ix + 1] + diag)
                if ix > 0 and iz < res - 1: v = min(v, d[iz + 1][ix - 1] + diag)
                d[iz][ix] = v
    return d


def smoothstep(e0, e1, v):
    t = min(1.0, max(0.0, (v - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def write(root, features, painted):
    """`features`: (rects, points) that need flat ground; `painted`: [(layer, x0, z0, x1, z1)],
    later entries over earlier ones. Returns the terrain node of the scene."""
    rects, points = features
    out_dir = os.path.join(root, "content", "terrain")
    os.makedirs(out_dir, exist_ok=True)

    # Heights: 0 near features, gentle noise hills beyond.
    cx, cz = SX / (HEIGHT_RES - 1), SZ / (HEIGHT_RES - 1)
    dist = distance_field(HEIGHT_RES, cx, cz, rects, points)
    rows = []
    for row in range(HEIGHT_RES):  # the image's top row is +z
        iz = HEIGHT_RES - 1 - row
        line = bytearray()
        for ix in range(HEIGHT_RES):
            x, z = X0 + ix * cx, Z0 + iz * cz
            hill = 0.6 * value_noise(x, z, 38.0, 11) + 0.4 * value_noise(x, z, 17.0, 23)
            h = smoothstep(FLAT_MARGIN, FLAT_MARGIN + RAMP, dist[iz][ix]) * hill
            line.append(round(255 * h))
        rows.append(bytes(line))
    with open(os.path.join(out_dir, "play_height.png"), "wb") as fh:
        fh.write(png(HEIGHT_RES, HEIGHT_RES, rows, 1))

    # Splat: grass, mud blobs out in the fields, then the painted roads, paths and yards.
    sx, sz = SX / SPLAT_RES, SZ / SPLAT_RES
    fdist = distance_field(64, SX / 63, SZ / 63, rects, points)
    rows = []
    for row in range(SPLAT_RES):
        iz = SPLAT_RES - 1 - row
        z = Z0 + (iz + 0.5) * sz
        line = bytearray()
        for ix in range(SPLAT_RES):
            x = X0 + (ix + 0.5) * sx
            w = [1.0, 0.0, 0.0, 0.0]
            far = fdist[min(63, round((z - Z0) / (SZ / 63)))][min(63, round((x - X0) / (SX / 63)))]
            mud = value_noise(x, z, 14.0, 37)
            if far > 15.0 and mud > 0.72:
                t = min(1.0, (mud - 0.72) / 0.06)
                w = [1.0 - t, 0.0, 0.0, t]
            for layer, x0, z0, x1, z1 in painted:
                if x0 <= x <= x1 and z0 <= z <= z1:
                    w = [0.0, 0.0, 0.0, 0.0]
                    w[layer] = 1.0
            line += bytes(round(255 * v) for v in w)
        rows.append(bytes(line))
    with open(os.path.join(out_dir, "play_splat.png"), "wb") as fh:
        fh.write(png(SPLAT_RES, SPLAT_RES, rows, 4))

    # Mud: a dark, wet brown (a generated tile).
    rows = []
    for y in range(64):
        line = bytearray()
        for x in range(64):
            n = 0.6 * value_noise(x, y, 8.0, 5) + 0.4 * value_noise(x, y, 3.0, 7)
            line += bytes([round(70 + 40 * n), round(52 + 30 * n), round(36 + 20 * n)])
        rows.append(bytes(line))
    with open(os.path.join(root, "content", "textures", "mud.png"), "wb") as fh:
        fh.write(png(64, 64, rows, 3))

    # Road: worn grey asphalt, darker than the concrete of walls (a generated tile).
    rows = []
    for y in range(64):
        line = bytearray()
        for x in range(64):
            n = 0.5 * value_noise(x, y, 6.0, 41) + 0.3 * value_noise(x, y, 2.0, 43) + 0.2 * hash01(x, y, 47)
            g = round(88 + 40 * n)
            line += bytes([g, g, min(255, g + 3)])
        rows.append(bytes(line))
    with open(os.path.join(root, "content", "textures", "road.png"), "wb") as fh:
        fh.write(png(64, 64, rows, 3))

    with open(os.path.join(out_dir, "play.json"), "w") as fh:
        fh.write('{"size": [%g, %g, %g], "heightmap": "terrain/play_height.png", "splatmap": '
                 '"terrain/play_splat.png", "layers": [\n'
                 ' {"texture": "textures/grass.png", "tileSize": [5, 5]},\n'
                 ' {"texture": "textures/dirt.png", "tileSize": [4, 4]},\n'
                 ' {"texture": "textures/asphalt.png", "tileSize": [6, 6]},\n'
                 ' {"texture": "textures/mud.png", "tileSize": [4, 4]}]}\n' % (SX, RELIEF, SZ))
    return {"name": "Ground", "tag": "Ground", "layer": "Ground", "position": [X0, 0, Z0], "components": [
        {"type": "Terrain", "terrainData": "terrain/play.json", "castShadows": False},
        {"type": "TerrainCollider", "terrainData": "terrain/play.json"}]}
