#!/usr/bin/env python3
# Writes content/scenes/play.json, the one play scene of every level.
# Regenerate with:  python3 tools/playscene/make_play_scene.py
# The JSON is committed and is what the game reads; edit this script, not the JSON.
#
# The world: a greybox valley of about 270 x 290 m holding the ten start areas of the level
# table (a south village, a north-west town, an east depot and a north-east compound, joined by
# roads painted on a terrain with gentle relief across open fields), a walled post at each
# start, four groups of five patrolling soldiers (group n near the start area of level n), the
# flow panels, the HUD and the player with its camera rig.
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import occlusion  # noqa: E402
import terrain  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "optionsscreen"))
import options_panel  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "content", "scenes", "play.json")
# The play world's player: templates/player.json with the head bob's pause adapter beside it.
PLAYER = "templates/play_player.json"

# Start positions by the level's last digit (Enemy, Player, Spawner), as the game manager uses them.
STARTS = {
    1: ((0, -21), (0, 21), (0, 19)), 2: ((68, 164), (-11, 171), (6, 195)),
    3: ((180, -11), (161, -25), (168, 15)), 4: ((41, 150), (42, 151), (7, 196)),
    5: ((161, 160), (185, 181), (175, 165)), 6: ((31, -20), (2, -46), (1, 18)),
    7: ((182, 40), (160, 1), (169, 14)), 8: ((11, 20), (1, 25), (0, 19)),
    9: ((180, -20), (204, 35), (168, 15)), 0: ((140, 161), (138, 150), (175, 168)),
}

# Solid footprints (x0, z0, x1, z1) of everything placed so far, to keep start areas and patrol
# points clear.
solids = []
# Roads, paths and yards painted on the terrain: (layer, x0, z0, x1, z1).
painted = []
# Every collider placed so far as (centre x, z, half size x, z, yaw in degrees, bottom, top): what
# blocks a soldier's sight ray.
colliders = []
# Every box drawn so far (cubes, colliding or not, roofs included) in the same form, with its node:
# what shades the corners of its neighbours in the baked ambient occlusion.
occluders = []


def r(v):
    return round(v, 3)


def material(color, tex=None, tiling=None, world_tile=None):
    m = {"color": [r(c) for c in color] + ([1] if len(color) == 3 else [])}
    if tex:
        m["mainTexture"] = "textures/" + tex + ".png"
        if world_tile:
            # Laid over each face in metres: bricks keep their size on a wall of any length, and
            # boxes of one texture share a batch whatever their size.
            m["worldTile"] = r(world_tile)
        elif tiling:
            # Whole tilings: the renderer draws one batch per mesh, texture and tiling.
            m["tiling"] = [max(1, round(tiling[0])), max(1, round(tiling[1]))]
    return m


def box(name, tag, pos, size, color, tex=None, tile=4.0, yaw=0.0, collide=True, solid=True, mesh="cube",
        cast=True):
    """A box (or other primitive) standing on its centre `pos`, `size` in metres, its texture
    repeating every `tile` metres. `cast=False` for the ground and the flat slabs on it: their
    shadows fall on nothing anyone sees, and as large casters they would fill the whole shadow map.
    Round meshes tile their own uv: about `tile` metres per repeat round and up."""
    tiling = None
    if tex and mesh != "cube":
        tiling = (max(1.0, max(size[0], size[2]) * 3.0 / tile), max(1.0, size[1] / tile))
    comps = []
    if collide:
        comps.append({"type": "BoxCollider"})
    renderer = {"type": "MeshRenderer", "mesh": "primitive:" + mesh,
                "material": material(color, tex, tiling, tile if tex and mesh == "cube" else None)}
    if not cast:
        renderer["castShadows"] = False
    comps.append(renderer)
    node = {"name": name}
    if tag:
        node["tag"] = tag
    node["position"] = [r(p) for p in pos]
    if yaw:
        node["rotation"] = [0, r(yaw), 0]
    node["scale"] = [r(s) for s in size]
    node["components"] = comps
    box_form = (pos[0], pos[2], size[0] / 2, size[2] / 2, yaw, pos[1] - size[1] / 2, pos[1] + size[1] / 2)
    if collide:
        colliders.append(box_form)
    if mesh in ("cube", "cylinder") and cast and min(size) >= 0.1:  # not the door and window marks
        occluders.append((box_form, renderer, mesh == "cube"))
    if collide and solid:
        # Axis-aligned bound of the turned footprint.
        c, s = abs(math.cos(math.radians(yaw))), abs(math.sin(math.radians(yaw)))
        hx = (size[0] * c + size[2] * s) / 2
        hz = (size[0] * s + size[2] * c) / 2
        solids.append((pos[0] - hx, pos[2] - hz, pos[0] + hx, pos[2] + hz))
    return node


def clear(x, z, margin):
    return all(not (x0 - margin < x < x1 + margin and z0 - margin < z < z1 + margin) for x0, z0, x1, z1 in solids)


CONCRETE = (0.72, 0.70, 0.66)
PLASTER = [(0.80, 0.74, 0.62), (0.70, 0.72, 0.74), (0.78, 0.66, 0.56), (0.66, 0.70, 0.62), (0.84, 0.80, 0.72)]
ROOF = [(0.45, 0.22, 0.18), (0.30, 0.32, 0.36), (0.40, 0.36, 0.30)]
CONTAINER = [(0.62, 0.18, 0.14), (0.16, 0.34, 0.55), (0.22, 0.45, 0.26), (0.75, 0.52, 0.12), (0.45, 0.47, 0.50)]


# Wall materials by building (plaster elsewhere): the texture and how many metres one repeat covers.
WALLS = {
    "HouseB": ("brick", 2.0), "ShopA": ("brick", 2.0), "TownHall": ("brick", 2.0), "Depot": ("brick", 2.0),
    "RuinA": ("brick", 2.0), "RuinB": ("brick", 2.0), "Barn": ("wood", 2.4), "Garage": ("concrete", 3.0),
    "Tower": ("concrete", 3.0), "Silo": ("concrete", 3.0), "Warehouse": ("metal_corrugated", 2.6),
    "Hangar": ("metal_corrugated", 2.6), "Barracks": ("concrete", 3.0),
}
# Brick and wood carry their own colour: only a light tint of the building's.
OWN_COLOUR = ("brick", "wood")


def building(name, x, z, w, d, h, color, roof, yaw=0.0):
    """A closed block with a roof slab and a door mark: cover and sight blocker."""
    tex, tile = WALLS.get(name, ("plaster", 3.0))
    wall = tuple(0.85 + c * 0.15 for c in color) if tex in OWN_COLOUR else color
    nodes = [box(name, "Concrete", (x, h / 2, z), (w, h, d), wall, tex, tile, yaw)]
    nodes.append(box(name + "Roof", "Concrete", (x, h + 0.15, z), (w + 0.6, 0.3, d + 0.6), roof, "metal_corrugated",
                     2.6, yaw=yaw, collide=False))
    # Dark door and window marks on the +z and -z faces (visual only).
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    for side in (1, -1):
        ox, oz = s * side * (d / 2 + 0.03), c * side * (d / 2 + 0.03)
        nodes.append(box(name + ("DoorN" if side > 0 else "DoorS"), None, (x + ox, 1.1, z + oz), (1.2, 2.2, 0.06),
                         (0.55, 0.42, 0.34), "wood", 1.2, yaw=yaw, collide=False))
        for k in (-1, 1):
            if w > 5:
                wx, wz = c * k * w * 0.3, -s * k * w * 0.3
                nodes.append(box(name + ("Win%s%d" % ("N" if side > 0 else "S", k + 1)), None,
                                 (x + ox + wx, min(h - 0.8, 2.4), z + oz + wz), (1.4, 1.0, 0.06),
                                 (0.22, 0.28, 0.34), yaw=yaw, collide=False))
    return nodes


def container(name, x, z, yaw, color, stacked=False):
    nodes = [box(name, "Metal", (x, 1.3, z), (2.5, 2.6, 6.1), color, "metal_corrugated", 2.6, yaw)]
    if stacked:
        nodes.append(box(name + "Top", "Metal", (x, 3.9, z), (2.5, 2.6, 6.1), CONTAINER[(len(name) + 2) % 5],
                         "metal_corrugated", 2.6, yaw))
    return nodes


def wreck(name, x, z, yaw, color):
    """A burnt-out car: body and cabin."""
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    return [
        box(name, "Metal", (x, 0.6, z), (1.9, 1.0, 4.3), tuple(min(1.0, 0.55 + c * 1.5) for c in color), "metal_rust",
            1.5, yaw=yaw),
        box(name + "Cabin", "Metal", (x - s * 0.3, 1.4, z - c * 0.3), (1.7, 0.7, 2.2), (0.12, 0.12, 0.13), None,
            yaw=yaw, solid=False),
    ]


def sandbags(name, x, z, yaw, length=3.0):
    return [box(name, "Ground", (x, 0.55, z), (length, 1.1, 0.8), (0.95, 0.92, 0.86), "sandbag", 0.8, yaw)]


def tree(name, x, z, h):
    return [
        box(name, "Untagged", (x, h * 0.35, z), (0.45, h * 0.7, 0.45), (0.95, 0.92, 0.88), "bark", 1.5,
            mesh="cylinder"),
        box(name + "Crown", None, (x, h * 0.85, z), (h * 0.55, h * 0.6, h * 0.55), (0.9, 0.95, 0.9), "leaves", 2.5,
            collide=False, mesh="sphere"),
    ]


def rock(name, x, z, sz, yaw):
    return [box(name, "Concrete", (x, sz * 0.3, z), (sz * 1.3, sz * 0.8, sz), (0.55, 0.54, 0.52), "rock", 2.0, yaw,
                mesh="sphere")]


def slab(name, tag, x0, z0, x1, z1, color, tex, tile, y=0.01):
    """A flat road or path patch over the grass (walkable, 2 cm high)."""
    return box(name, tag, ((x0 + x1) / 2, y, (z0 + z1) / 2), (abs(x1 - x0), 0.02, abs(z1 - z0)), color, tex, tile,
               solid=False, cast=False)


def fence(name, x0, z0, x1, z1, h=1.2):
    length = math.hypot(x1 - x0, z1 - z0)
    yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
    return [box(name, "Metal", ((x0 + x1) / 2, h / 2, (z0 + z1) / 2), (0.12, h, length), (0.62, 0.62, 0.60), "metal_corrugated",
                1.3, yaw=yaw)]


def world_nodes():
    w = []
    # Ground, roads and paths.
    # The ground is a terrain (tools/playscene/terrain.py); roads, paths and yards are painted on it.
    for layer, x0, z0, x1, z1 in [
            (terrain.CONCRETE, -3, -56, 3, 40), (terrain.CONCRETE, -25, 12, 215, 18),
            (terrain.CONCRETE, 17, 18, 23, 158), (terrain.CONCRETE, -25, 158, 200, 164),
            (terrain.CONCRETE, 167, -45, 173, 158), (terrain.DIRT, -20, -30, 30, -26), (terrain.DIRT, 60, 40, 64, 150),
            (terrain.DIRT, 120, 60, 170, 64), (terrain.DIRT, 150, 170, 200, 174), (terrain.DIRT, -20, 176, 40, 180),
            (terrain.CONCRETE, 150, -42, 212, -8), (terrain.CONCRETE, 128, 140, 205, 156)]:
        painted.append((layer, x0, z0, x1, z1))

    # The valley's rim: walls the player cannot leave by.
    for n, (x, z, sx, sz) in {"RimSouth": (95, -68, 270, 1), "RimNorth": (95, 218, 270, 1),
                              "RimWest": (-38, 75, 1, 290), "RimEast": (228, 75, 1, 290)}.items():
        w.append(box(n, "Concrete", (x, 2.5, z), (sx, 5, sz), (0.60, 0.58, 0.55), "rock", 5.0))

    # South village (levels 1, 6, 8; group 1).
    v = []
    v += building("HouseA", -14, -8, 8, 6, 4, PLASTER[0], ROOF[0])
    v += building("HouseB", 14, -36, 10, 7, 5, PLASTER[1], ROOF[1])
    v += building("HouseC", 27, -4, 6, 6, 3.5, PLASTER[2], ROOF[0], 15)
    v += building("HouseD", -14, -40, 7, 7, 4, PLASTER[3], ROOF[2])
    v += building("Barn", -22, 34, 12, 8, 5, PLASTER[4], ROOF[0])
    v += container("ContainerA1", 9, -12, 90, CONTAINER[0])
    v += container("ContainerA2", -8, -22, 20, CONTAINER[1])
    v += container("ContainerA3", 30, -24, 0, CONTAINER[3], True)
    v += wreck("WreckA1", -6, 4, 35, (0.25, 0.2, 0.18))
    v += wreck("WreckA2", 6, -52, -70, (0.30, 0.22, 0.16))
    v += sandbags("SandbagsA1", -4, 9, 0)
    v += sandbags("SandbagsA2", 5, -3, 10)
    v += sandbags("SandbagsA3", 12, -20, 90)
    v += sandbags("SandbagsA4", -5, -34, 0)
    v += fence("FenceA1", -28, -15, -28, 10)
    v += fence("FenceA2", 36, -45, 36, -12)
    w += v

    # North-west town (levels 2, 4; group 2).
    t = []
    t += building("TownHall", 14, 200, 14, 8, 7, PLASTER[1], ROOF[1])
    t += building("ShopA", -22, 194, 8, 7, 4.5, PLASTER[0], ROOF[0])
    t += building("ShopB", 40, 197, 9, 7, 5, PLASTER[2], ROOF[2])
    t += building("HouseE", -24, 146, 8, 6, 4, PLASTER[3], ROOF[0])
    t += building("HouseF", 56, 178, 7, 8, 4, PLASTER[4], ROOF[1], -10)
    t += building("Garage", 2, 143, 9, 6, 3.5, (0.55, 0.55, 0.56), ROOF[1])
    t += container("ContainerB1", 26, 184, 90, CONTAINER[2])
    t += container("ContainerB2", -2, 186, 0, CONTAINER[4])
    t += wreck("WreckB1", 8, 168, 80, (0.22, 0.24, 0.28))
    t += wreck("WreckB2", 33, 170, 10, (0.35, 0.18, 0.15))
    t += sandbags("SandbagsB1", -6, 178, 90)
    t += sandbags("SandbagsB2", 20, 176, 0)
    t += sandbags("SandbagsB3", 46, 188, 30)
    w += t

    # East depot (levels 3, 7, 9; group 3).
    d = []
    d += building("Warehouse", 196, -34, 20, 12, 8, (0.62, 0.64, 0.66), ROOF[1])
    d += building("Office", 150, 30, 8, 6, 4, PLASTER[1], ROOF[0])
    d += building("Pumphouse", 208, 8, 6, 6, 4, PLASTER[2], ROOF[2])
    for i, (x, z, yaw, stack) in enumerate([(180, -2, 0, True), (186, -2, 0, False), (192, 6, 90, False),
                                             (178, 26, 0, True), (160, -40, 90, False), (200, 24, 0, False),
                                             (152, -14, 0, True)]):
        d += container("ContainerC%d" % (i + 1), x, z, yaw, CONTAINER[i % 5], stack)
    d += wreck("WreckC1", 164, -10, 20, (0.28, 0.26, 0.22))
    d += wreck("WreckC2", 190, 40, 110, (0.20, 0.20, 0.22))
    d += sandbags("SandbagsC1", 175, -18, 0)
    d += sandbags("SandbagsC2", 196, 18, 90)
    d += fence("FenceC1", 145, -45, 145, -5)
    d += fence("FenceC2", 214, -5, 214, 45)
    w += d

    # North-east compound (levels 5, 10; group 4).
    c = []
    c += building("Barracks", 160, 196, 18, 8, 5, (0.58, 0.60, 0.52), ROOF[2])
    c += building("Depot", 200, 196, 12, 8, 5, PLASTER[4], ROOF[1])
    c += building("Tower", 128, 182, 5, 5, 9, CONCRETE, ROOF[1])
    c += building("Hangar", 206, 150, 10, 14, 6, (0.55, 0.58, 0.60), ROOF[1])
    c += fence("FenceD1", 124, 134, 124, 170)
    c += fence("FenceD2", 124, 134, 150, 134)
    c += fence("FenceD3", 190, 134, 214, 134)
    c += container("ContainerD1", 150, 178, 0, CONTAINER[1], True)
    c += container("ContainerD2", 172, 186, 90, CONTAINER[0])
    c += container("ContainerD3", 196, 170, 0, CONTAINER[3])
    c += wreck("WreckD1", 144, 164, 60, (0.24, 0.22, 0.20))
    c += wreck("WreckD2", 178, 150, -20, (0.32, 0.30, 0.12))
    c += sandbags("SandbagsD1", 162, 166, 0)
    c += sandbags("SandbagsD2", 188, 160, 90)
    c += sandbags("SandbagsD3", 140, 176, 90)
    w += c

    # Fields between the areas: trees, rocks, a few ruins.
    f = []
    f += building("RuinA", 90, 40, 8, 5, 2.5, (0.6, 0.58, 0.54), ROOF[2])
    f += building("RuinB", 100, 120, 6, 6, 3, (0.6, 0.58, 0.54), ROOF[2], 30)
    f += building("Silo", 60, 100, 6, 6, 10, (0.75, 0.75, 0.72), ROOF[1])
    f += wreck("WreckF1", 120, 16, 85, (0.26, 0.2, 0.18))
    f += wreck("WreckF2", 20, 90, 5, (0.2, 0.22, 0.25))
    f += container("ContainerF1", 130, 90, 30, CONTAINER[2])
    placed = 0
    for i in range(140):
        # A fixed scatter: golden-angle spiral over the valley, kept off roads and start areas.
        a = i * 2.39996
        x = 95 + math.cos(a) * (15 + i * 0.9)
        z = 75 + math.sin(a) * (15 + i * 0.95)
        if not (-32 < x < 222 and -62 < z < 212):
            continue
        if any(x0 - 3 < x < x1 + 3 and z0 - 3 < z < z1 + 3 for x0, z0, x1, z1 in ROAD_BANDS):
            continue
        if not clear(x, z, 4) or any(math.hypot(x - p[0], z - p[1]) < 10 for p in START_POINTS):
            continue
        if i % 5 == 3:
            f += rock("Rock%d" % i, x, z, 1.5 + (i % 4) * 0.6, i * 37 % 360)
        else:
            f += tree("Tree%d" % i, x, z, 5 + (i % 5))
        placed += 1
    w += f
    w += start_cover()
    occlusion.bake(occluders)
    return w


ROAD_BANDS = [(-3, -56, 3, 40), (-25, 12, 215, 18), (17, 18, 23, 158), (-25, 158, 200, 164), (167, -45, 173, 158)]
START_POINTS = [p for row in STARTS.values() for p in row]

# Patrol areas: group n lies near the start area of level n. The open fields and roads give long
# sight lines, so each start is a walled post (start_cover) that no patrol can see into.
GROUPS = [
    [(2, -20), (12, -26), (22, -16), (-18, -24), (26, -48)],          # south village
    [(10, 188), (30, 190), (-6, 196), (52, 190), (10, 152)],          # north-west town
    [(186, -20), (196, 0), (176, 10), (206, -14), (160, 18)],         # east depot
    [(162, 178), (176, 158), (196, 158), (150, 188), (206, 166)],     # north-east compound
]


# The walled posts at the starts, one per start area: centre, the direction its way out faces
# (degrees, 0 = +z), the inner half-size in metres, and whether the side the player looks at when
# the level opens is a breast-high wall he sees the place over (see START_YAW).
START_POSTS = [
    ((0.5, 23), 90, 4.5, True),  # levels 1, 8, on the south road; the way out beside the main road
    ((-11, 171), 0, 4.5, True),  # level 2
    ((161, -25), 180, 4.5, True),  # level 3
    ((42, 151), 180, 4.5, True),  # level 4
    ((185, 181), 270, 4.5, True),  # level 5
    ((2, -46), 90, 4.5, True),  # level 6
    ((160, 1), 180, 4.5, True),  # level 7
    ((204, 35), 0, 4.5, True),  # level 9
    ((138, 150), 270, 4.5, True),  # level 10
]
WALL_HEIGHT, WALL_THICK, DOOR = 3.0, 0.5, 3.0
# A breast-high wall: the camera (1.6 m over the feet) looks over it, while a soldier's sight ray,
# which falls from his eyes to a point 1 m over the player's feet, meets it (check_quiet_starts).
LOW_WALL_HEIGHT = 1.25
COVER_COLOUR = (0.66, 0.65, 0.62)
# Every level opens with the player and the camera facing this way (degrees, 0 = +z): from the
# level-1 start down the south road into the village, with the sun behind the camera (SUN_YAW).
START_YAW = 180
# The way the sunlight travels (degrees, 0 = +z): 45 degrees off the start's view, so the place the
# level opens on is lit from behind the right shoulder and its shadows fall ahead to the left.
SUN_YAW = START_YAW - 45


def blast_wall(name, x0, z0, x1, z1, height=WALL_HEIGHT):
    """A concrete blast wall standing on the line from (x0, z0) to (x1, z1)."""
    length = math.hypot(x1 - x0, z1 - z0)
    yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
    return box(name, "Concrete", ((x0 + x1) / 2, height / 2, (z0 + z1) / 2), (WALL_THICK, height, length),
               COVER_COLOUR, "concrete", 3.0, yaw)


def start_cover():
    """Every start stands in a square post of concrete blast walls with a door in one side and a
    screen wall in front of the door: no straight line from outside reaches the start
    (check_quiet_starts), so the player gets a quiet moment before he walks out through the
    dog-leg. The walls a post's start looks at (START_YAW) are breast-high where the post allows
    it, so the level opens on the place rather than on a wall. One node per post
    ("StartCover1", ...) holds its walls."""
    out = []
    vx, vz = math.sin(math.radians(START_YAW)), math.cos(math.radians(START_YAW))
    for n, ((cx, cz), facing, a, low_view) in enumerate(START_POSTS):
        c, s = math.cos(math.radians(facing)), math.sin(math.radians(facing))

        def point(lx, lz):
            # (lx, lz): right of and ahead of the centre, looking out of the door.
            return cx + lx * c + lz * s, cz - lx * s + lz * c

        def wall(name, lx0, lz0, lx1, lz1):
            (x0, z0), (x1, z1) = point(lx0, lz0), point(lx1, lz1)
            # Low when the wall lies ahead of the start's view, within 45 degrees of it.
            mx, mz = (x0 + x1) / 2 - cx, (z0 + z1) / 2 - cz
            ahead = (mx * vx + mz * vz) > math.hypot(mx, mz) * math.cos(math.radians(45))
            return blast_wall(name, x0, z0, x1, z1, LOW_WALL_HEIGHT if low_view and ahead else WALL_HEIGHT)

        # The walls run to the outer corners and overlap there, so no ray slips through a joint.
        o, m = a + WALL_THICK, a + WALL_THICK / 2
        walls = [wall("Back", -o, -m, o, -m), wall("Left", -m, -o, -m, o), wall("Right", m, -o, m, o),
                 wall("FrontLeft", -o, m, -DOOR / 2, m), wall("FrontRight", DOOR / 2, m, o, m),
                 wall("Screen", -DOOR / 2 - 3.0, m + 3.25, DOOR / 2 + 3.0, m + 3.25)]
        out.append({"name": "StartCover%d" % (n + 1), "children": walls})
    return out


# Table B of the game manager: the groups (0-based) a level switches on.
def groups_of_level(level):
    if level in (1, 2, 3, 4, 5):
        return [[0], [1], [2], [1], [3]][level - 1]
    return {0: [1, 3], 1: [0, 2], 2: [0, 3], 3: [2, 3], 4: [1, 2], 5: [0, 3], 6: [0, 1], 7: [0, 2], 8: [0, 2],
            9: [0, 2]}[level % 10]


SOLDIER_EYE, PLAYER_AIM = 1.6, 1.0  # height of a soldier's eyes, and of the point his sight ray aims at
QUIET_NOISE = 7.0  # the player's noise radius when he walks or jumps (shots carry farther)


def sight_blocked(ex, ez, px, pz, margin=0.3):
    """Whether a soldier's sight ray from (ex, ez) toward a player standing at (px, pz) meets a
    collider first; colliders count up to `margin` smaller on every side (thin walls keep half
    their thickness), so a grazing ray is open."""
    for cx, cz, hx, hz, yaw, y0, y1 in colliders:
        hx, hz = max(hx - margin, hx / 2), max(hz - margin, hz / 2)
        if y1 - y0 < 2 * 0.05:
            continue
        c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        ends = [((x - cx) * c - (z - cz) * s, (x - cx) * s + (z - cz) * c) for x, z in ((ex, ez), (px, pz))]
        t0, t1 = 0.0, 1.0
        for axis, h in ((0, hx), (1, hz)):
            a, d = ends[0][axis], ends[1][axis] - ends[0][axis]
            if abs(d) < 1e-9:
                if abs(a) > h:
                    t0, t1 = 1.0, 0.0
                continue
            u, v = sorted(((-h - a) / d, (h - a) / d))
            t0, t1 = max(t0, u), min(t1, v)
        if t0 > t1:
            continue
        # The ray falls from the eyes to the aim point; it is blocked where it crosses the box's
        # height inside the footprint.
        low = SOLDIER_EYE + (PLAYER_AIM - SOLDIER_EYE) * t1
        high = SOLDIER_EYE + (PLAYER_AIM - SOLDIER_EYE) * t0
        if low <= y1 - 0.05 and high >= y0 + 0.05:
            return True
    return False


def check_quiet_starts(routes):
    """A level opens quiet: no soldier of a group the level switches on can see the player's
    start from anywhere on his patrol loop (the post, the waypoints and the legs between, every
    metre), nor hear a step or a jump there. Exits naming the first open line."""
    loops = []
    for i, node in enumerate(routes["children"]):
        post = GROUPS[i // 5][i % 5]
        pts = [(p["position"][0], p["position"][2]) for p in node["children"]]
        loop = [post] + pts + [pts[0]]
        samples = []
        for (ax, az), (bx, bz) in zip(loop, loop[1:]):
            steps = max(1, int(math.hypot(bx - ax, bz - az)))
            samples += [(ax + (bx - ax) * j / steps, az + (bz - az) * j / steps) for j in range(steps)]
        loops.append(samples)
    faults = []
    for level in range(1, 61):
        px, pz = STARTS[level % 10][1]
        for g in groups_of_level(level):
            for k in range(5):
                for x, z in loops[g * 5 + k]:
                    if math.hypot(x - px, z - pz) <= QUIET_NOISE:
                        faults.append("enemy %d would hear the level-%d start from (%.1f, %.1f)"
                                      % (g * 5 + k + 1, level, x, z))
                    elif not sight_blocked(x, z, px, pz):
                        faults.append("enemy %d sees the level-%d start (%g, %g) from (%.1f, %.1f)"
                                      % (g * 5 + k + 1, level, px, pz, x, z))
                    else:
                        continue
                    break
    if faults:
        sys.exit("\n".join(faults))


def patrol_routes():
    """Four waypoints around each enemy's post; returns (route nodes, per-enemy waypoint paths)."""
    route_root = {"name": "Routes", "children": []}
    paths = []
    for g, posts in enumerate(GROUPS):
        for k, (cx, cz) in enumerate(posts):
            idx = g * 5 + k + 1
            rad = 5 + (k % 3) * 1.5
            pts = []
            for j in range(4):
                a = math.radians(45 + 90 * j + k * 20)
                x, z = cx + math.cos(a) * rad, cz + math.sin(a) * rad
                # Pull blocked points toward the post until they are clear.
                t = 1.0
                while not clear(x, z, 1.2) and t > 0.1:
                    t -= 0.15
                    x, z = cx + math.cos(a) * rad * t, cz + math.sin(a) * rad * t
                if not clear(x, z, 1.2):
                    sys.exit("patrol point %d/%d of enemy %d is inside geometry" % (j, k, idx))
                pts.append((x, z))
            node = {"name": "E%d" % idx, "children": [
                {"name": "P%d" % (j + 1), "position": [r(x), 0, r(z)]} for j, (x, z) in enumerate(pts)]}
            route_root["children"].append(node)
            paths.append(["/Routes/E%d/P%d" % (idx, j + 1) for j in range(4)])
            if not clear(cx, cz, 1.0):
                sys.exit("post of enemy %d is inside geometry" % idx)
    return route_root, paths


# The look of each placed group (the rig's palettes): grey-blue urban in the town and the depot,
# the templates' woodland olive in the village and the compound. Only the look changes.
GROUP_PALETTES = [None, "enemy_urban", "enemy_urban", None]


def enemies(paths):
    out = []
    for i in range(20):
        g, k = divmod(i, 5)
        cx, cz = GROUPS[g][k]
        tpl = SOLDIER if i % 2 == 0 else SOLDIER_ANIMATED
        overrides = {"EnemyBehaviour": {"_patrollingSettings": {"waypoints": [
            {"destination": p, "waitTime": 1.0 + (j + i) % 3 * 0.5} for j, p in enumerate(paths[i])]}}}
        if GROUP_PALETTES[g]:
            overrides["SoldierRig"] = {"palette": GROUP_PALETTES[g]}
        out.append({
            "name": "Enemy%d" % (i + 1),
            "template": tpl,
            "position": [cx, 0, cz],
            "rotation": [0, (i * 73) % 360, 0],
            "overrides": overrides,
        })
    return out


# ---- Enemy generators --------------------------------------------------------------------------
# Besides the placed groups: locations whose guards appear when the player walks in (and go when he
# has left them all), batches dropped beside the player, and waves from the spawner's points.
# The soldiers of the play world carry their radar dot (templates/play_*.json).
SOLDIER = "templates/play_enemy_soldier.json"
SOLDIER_ANIMATED = "templates/play_enemy_soldier_animated.json"
GUARD = "templates/play_enemy_guard.json"
GUARD_TAG = "EnemyGuard"

# Locations near the start areas: (name, centre x, z, size x, z, guard posts (x, z)). None holds
# a player start, so a level opens quiet and the guards come as the player walks in.
LOCATIONS = [
    ("VillageSquare", 0, -12, 30, 16, [(-9, -16), (9, -7), (15, -17)]),      # levels 1, 6, 8
    ("TownMarket", 20, 180, 30, 14, [(12, 184), (30, 176)]),                # levels 2, 4
    ("DepotYard", 183, -20, 22, 14, [(177, -24), (190, -16), (186, -25)]),   # levels 3, 7, 9
    ("CompoundGate", 165, 166, 24, 14, [(158, 170), (172, 168)]),           # levels 5, 10
]


def clear_post(x, z, margin=1.5):
    """The nearest clear point to (x, z) on a small spiral, or exit when there is none."""
    for i in range(60):
        a, d = i * 2.39996, 0.35 * i
        px, pz = x + math.cos(a) * d, z + math.sin(a) * d
        if clear(px, pz, margin):
            return px, pz
    sys.exit("no clear guard post near (%g, %g)" % (x, z))


def locations_node():
    """The static generator's node at the origin (the level table does not move it) with its
    locations; a guard post is a child of its location, so its local position is divided by the
    location's scale."""
    children = []
    for name, cx, cz, sx, sz, posts in LOCATIONS:
        for x, z in (row[1] for row in STARTS.values()):
            if cx - sx / 2 <= x <= cx + sx / 2 and cz - sz / 2 <= z <= cz + sz / 2:
                sys.exit("location %s holds the player start (%g, %g)" % (name, x, z))
        points = []
        for k, (px, pz) in enumerate(posts):
            px, pz = clear_post(px, pz)
            # Face the location's centre line across z: the way in the player will most likely come.
            yaw = 0 if pz < cz else 180
            points.append({"name": "Guard%d" % (k + 1), "tag": GUARD_TAG,
                           "position": [r((px - cx) / sx), 0, r((pz - cz) / sz)], "rotation": [0, yaw, 0]})
        children.append({"name": name, "tag": "Location", "position": [cx, 0, cz], "scale": [sx, 1, sz],
                         "children": points})
    return {"name": "Locations", "components": [{"type": "StaticEnemyGenerator", "enemies": [GUARD]}],
            "children": children}


def enemy_generator_node(at):
    """The node the level table calls Enemy: it carries the batches beside the player (its own
    place does not matter to them)."""
    return {"name": "EnemyGenerator", "position": [at[0], 0, at[1]], "components": [
        {"type": "DynamicEnemyGenerator", "enemiesTemplates": [SOLDIER, SOLDIER_ANIMATED],
         "minTimeGeneration": 20, "maxTimeGeneration": 35, "maxDistanceToPlayer": 18, "maxNpcCount": 2}]}


def respawn_offsets(count=3):
    """Offsets of the spawn points from the Spawner node, 24 to 34 m out, that stand clear of
    geometry and inside the rim at every start position the level table gives the spawner."""
    spawners = sorted({row[2] for row in STARTS.values()})
    chosen = []
    for radius in (30.0, 26.0, 34.0):
        for step in range(24):
            a = math.radians(step * 15)
            ox, oz = math.sin(a) * radius, math.cos(a) * radius
            if not all(-32 < x + ox < 222 and -62 < z + oz < 212 and clear(x + ox, z + oz, 2.0) for x, z in spawners):
                continue
            if all(math.hypot(ox - cx, oz - cz) > 18 for cx, cz in chosen):
                chosen.append((ox, oz))
            if len(chosen) == count:
                return chosen
    sys.exit("only %d spawn points are clear at every spawner position" % len(chosen))


def spawner_node(at):
    """The wave spawner on the node the level table calls Spawner; its "Respawn" points are its
    children, so they move with it."""
    points = [{"name": "Respawn%d" % (i + 1), "tag": "Respawn", "position": [r(ox), 0, r(oz)],
               "rotation": [0, r(math.degrees(math.atan2(-ox, -oz))), 0]}
              for i, (ox, oz) in enumerate(respawn_offsets())]
    return {"name": "Spawner", "position": [at[0], 0, at[1]], "components": [
        {"type": "EnemySpawner", "enemy": SOLDIER, "enemy2": SOLDIER_ANIMATED, "startEnemyCount": 1,
         "spawnWait": 4, "waveWait": 60, "startWait": 45, "extraEnemiesPerWave": 1,
         "randomSpawnPositions": False}],
        "children": points}


# Drivable cars (x, z, yaw): two on the main road beside the level-1 start, one in each of the
# other areas. Placed after the world so they can be checked against it.
CARS = [(6, 15, 90), (-11, 15, 90), (170, 30, 0), (8, 161, 90), (150, 148, 90)]


def cars():
    """Cars from the car template, standing on their wheels; each must stand clear of geometry
    and of the start points."""
    out = []
    for i, (x, z, yaw) in enumerate(CARS):
        if not clear(x, z, 2.6):
            sys.exit("car %d at (%s, %s) stands in geometry" % (i + 1, x, z))
        if any(math.hypot(x - p[0], z - p[1]) < 3.5 for p in START_POINTS):
            sys.exit("car %d at (%s, %s) stands on a start point" % (i + 1, x, z))
        out.append({"name": "Car%d" % (i + 1), "template": "templates/car.json", "position": [x, 0.55, z],
                    "rotation": [0, yaw, 0]})
    return out


def rect(amin, amax, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "anchoredPosition": list(pos),
            "sizeDelta": list(size), "pivot": list(pivot)}


def label(name, amin, amax, pos, size, text, font, color, align="MiddleCenter", active=True):
    n = {"name": name, "components": [rect(amin, amax, pos, size),
                                      {"type": "Text", "text": text, "fontSize": font, "color": list(color),
                                       "alignment": align, "raycastTarget": False}]}
    if not active:
        n["active"] = False
    return n


def load_panels():
    """The pause, game-over, victory and loading panels and the hints of the flow test ground."""
    with open(os.path.join(ROOT, "content", "scenes", "flowtest.json")) as fh:
        text = "\n".join(line for line in fh if not line.lstrip().startswith("//"))
    scene = json.loads(text)
    canvas = next(n for n in scene["nodes"] if n["name"] == "Canvas")
    keep = ["ReloadHint", "CarHint", "PausePanel", "GameOverPanel", "VictoryPanel", "LoadingPanel"]
    panels = [c for c in canvas["children"] if c["name"] in keep]
    # The pause panel also opens the options and quits the game.
    # Their dark shades reach under a notch; the canvas keeps everything else to the safe area.
    for panel in panels:
        if panel["name"].endswith("Panel"):
            panel["components"][0]["anchorToScreen"] = True
    pause = next(c for c in panels if c["name"] == "PausePanel")
    for name, text, method, y in (("OptionsButton", "Options", "Open", -170), ("QuitButton", "Quit", "Quit", -240)):
        pause["children"].append({"name": name, "components": [
            rect((0.5, 0.5), (0.5, 0.5), (0, y), (260, 56)), {"type": "Image", "color": [0.2, 0.27, 0.33, 0.96]},
            {"type": "Button", "onClick": [{"target": "/Canvas/Options", "method": method}]}],
            "children": [label("Label", (0, 0), (1, 1), (0, 0), (0, 0), text, 26, (1, 1, 1, 1))]})
    return panels + [options_panel.options_screen("/Canvas/Options", "/Canvas/PausePanel", close_on_resume=True)]


def read_commented_json(path):
    """A content file whose comments take whole lines."""
    with open(os.path.join(ROOT, "content", path)) as fh:
        return json.loads("\n".join(line for line in fh if not line.lstrip().startswith("//")))


def play_player():
    """templates/player.json with a HeadBobGN beside its HeadBob, so the scoped view's bob pauses
    with the game. The adapter needs the play scene's GameManager, and content can add components
    only to a template's root: scenes and tests without a game manager use templates/player.json."""
    template = read_commented_json("templates/player.json")
    found = []

    def visit(node):
        types = [c["type"] for c in node.get("components", [])]
        if "HeadBob" in types:
            node["components"].insert(types.index("HeadBob") + 1, {"type": "HeadBobGN"})
            found.append(node["name"])
        for child in node.get("children", []):
            visit(child)

    visit(template["root"])
    if len(found) != 1:
        raise SystemExit("templates/player.json: expected one HeadBob, found %d" % len(found))
    return template


def helicopter_node():
    """A helicopter that shuttles north and south over the middle of the valley, 38 m up: legs of
    a little over 220 m from the south rim, turns of about 57 m radius (it is scenery: nothing
    collides with it)."""
    return {"name": "Helicopter", "template": "templates/helicopter.json", "position": [40, 38, -90],
            "rotation": [0, 10, 0]}


def radar_node():
    """The radar in the upper right corner: enemies within 60 m round the player, heading up. The
    enemy templates carry the dots (templates/radar_dot.json)."""
    return {"name": "Radar", "tag": "Radar", "components": [
        rect((1, 1), (1, 1), (-118, -118), (200, 200)),
        {"type": "Image", "sprite": "textures/radar.png", "raycastTarget": False},
        {"type": "Radar", "_radarRadius": 60, "_player": "/Player"}]}


def screen_centred(node):
    """On the screen's centre, where the camera aims, whatever safe area the canvas keeps to."""
    node["components"][0]["anchorToScreen"] = True
    return node


def canvas():
    kills = label("KillCounter", (0, 1), (0, 1), (170, -28), (300, 40), "Enemies Killed:0/0", 24, (1, 1, 1, 0.95),
                  "MiddleLeft")
    kills["components"].append({"type": "KillCounter", "_text": "/Canvas/KillCounter"})
    hud = [
        # The key guide: two lines along the bottom, between the health bar and the ammunition.
        label("Help", (0.5, 0), (0.5, 0), (0, 32), (660, 48),
              "WASD move, Shift run, Space jump, C crouch, R reload, G grenade, F car, B brake, mouse look, "
              "LMB fire, Esc pause", 16,
              (1, 1, 1, 0.85)),
        # Upper left, clear of the advertisement banner in the middle of the top edge.
        kills,
        label("BulletCount", (1, 0), (1, 0), (-110, 40), (200, 40), "90/30", 28, (1, 1, 1, 0.9)),
        screen_centred(label("Crosshair", (0.5, 0.5), (0.5, 0.5), (0, 0), (40, 40), "+", 30, (1, 1, 1, 0.9))),
        {"name": "HealthBar", "components": [
            rect((0, 0), (0, 0), (170, 40), (260, 22)),
            {"type": "Image", "color": [0.1, 0.1, 0.1, 0.7], "raycastTarget": False},
            {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 100, "fillRect": "Fill"}],
         "children": [
            {"name": "Fill", "components": [rect((0, 0), (1, 1), (0, 0), (0, 0)),
                                            {"type": "Image", "color": [0.75, 0.12, 0.1, 0.95],
                                             "raycastTarget": False}]},
            label("Label", (0, 0), (1, 1), (0, 0), (0, 0), "HEALTH", 15, (1, 1, 1, 0.9))]},
        screen_centred({"name": "HitMarkers", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (400, 400))]}),
        radar_node(),
    ]
    return {"name": "Canvas", "components": [
        {"type": "Canvas"},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
         "matchWidthOrHeight": 0.5}],
        "children": hud + [touch_hud(hud)] + load_panels()}


# ---- touch controls (--touch): the touch controller and its on-screen controls ----
# Layout in canvas units (the canvas scales 1280 x 720 units to the screen, matching width and
# height halfway). Controls keep SAFE_X units from the left and right edges (notches, rounded
# corners, the thumb's rest) and SAFE_Y from the top and bottom; check_touch_layout() proves it
# at a desktop's 1280 x 720 and phones' 2340 x 1080 and 2400 x 1080.
SAFE_X, SAFE_Y = 64, 24
# How far down from the top the stand-in advertisement banner reaches (75 units high, 2.5 from the
# edge, 480 wide in the middle): nothing to read goes there.
BANNER_BOTTOM = 80
BUTTON = 100                      # a thumb: about 11 mm on a 6.5" phone at 2400 x 1080
TOUCH_SIZES = [(1280, 720), (2340, 1080), (2400, 1080)]
# The action buttons' grid from the lower right corner: the fire column, then two more.
COL = (-SAFE_X - 96, -SAFE_X - 250, -SAFE_X - 380)
ROW = (90, 220, 350)
TOUCH = "/Canvas/TouchControls"
IC = "/TouchInputController"


def touch_widget(name, corner, pos, size, text, font=18, color=(1, 1, 1, 1), comps=(), children=()):
    """A control anchored at a screen corner ((0, 0) lower left ... (1, 1) upper right), drawn with
    the button artwork of tools/texgen/make_touch_controls.py tinted by `color`."""
    n = {"name": name, "components": [rect(corner, corner, pos, size),
                                      {"type": "Image", "sprite": "textures/touch_button.png",
                                       "color": list(color)}] + list(comps),
         "children": list(children)}
    if text:
        n["children"].append(label("Label", (0, 0), (1, 1), (0, 0), (0, 0), text, font, (1, 1, 1, 0.9)))
    return n


def hold_button(name, corner, pos, size, text, down, up=None, **kw):
    """Calls `down` when a finger lands on it and `up` when that finger lifts."""
    trigger = {"type": "EventTrigger", "onPointerDown": [{"target": IC, "method": down}]}
    if up:
        trigger["onPointerUp"] = [{"target": IC, "method": up}]
    # A button without calls of its own: it only darkens the artwork while a finger holds it.
    pressed_look = {"type": "Button", "pressedColor": [0.55, 0.55, 0.55, 1]}
    return touch_widget(name, corner, pos, size, text, comps=[pressed_look, trigger], **kw)


def touch_controls():
    """The on-screen controls: the look pad under everything, the stick lower left, the action
    buttons around the fire button lower right, the car's pedals and steering for driving."""
    lr, ll, ul = (1, 0), (0, 0), (0, 1)
    look = {"name": "LookPad", "components": [
        rect((0.5, 0), (1, 1), (0, 0), (0, 0)),
        {"type": "Image", "color": [1, 1, 1, 0]},
        {"type": "Touchpad", "_saveData": True}]}
    knob = {"name": "Knob", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (90, 90)),
                                           {"type": "Image", "sprite": "textures/touch_knob.png"}]}
    stick = {"name": "Joystick", "components": [
        # Pivot at the lower-right corner: the stick measures its offsets from there.
        rect(ll, ll, (SAFE_X + 250, SAFE_Y + 60), (200, 200), pivot=(1, 0)),
        {"type": "Image", "sprite": "textures/touch_stick.png"},
        {"type": "VirtualJoystick", "_imgBackground": TOUCH + "/OnFoot/Joystick",
         "_imgJoystick": TOUCH + "/OnFoot/Joystick/Knob"}], "children": [knob]}
    # Just under the advertisement banner, which keeps the middle of the top edge.
    kills = label("KillCounter", (0.5, 1), (0.5, 1), (0, -BANNER_BOTTOM - 24), (360, 40), "Enemies Killed:0/0", 24,
                  (1, 1, 1, 0.95))
    always = {"name": "Always", "children": [
        look, kills,
        touch_widget("Pause", ul, (SAFE_X + 45, -SAFE_Y - 45), (90, 90), "II", font=28,
                     comps=[{"type": "Button", "onClick": [{"target": IC, "method": "StopResume"}]}]),
        hold_button("Use", lr, (COL[2], ROW[2]), (BUTTON, BUTTON), "USE", "Use")]}
    on_foot = {"name": "OnFoot", "children": [
        stick,
        hold_button("Fire", lr, (COL[0], 150), (150, 150), "FIRE", "FirePressedTrue", "FirePressedFalse",
                    font=24, color=(1, 0.5, 0.45, 1)),
        hold_button("Reload", lr, (COL[0], 310), (BUTTON, BUTTON), "RELOAD", "Reload"),
        hold_button("Jump", lr, (COL[1], ROW[0]), (BUTTON, BUTTON), "JUMP", "Jump"),
        hold_button("Crouch", lr, (COL[2], ROW[0]), (BUTTON, BUTTON), "CROUCH", "Crouch"),
        hold_button("Scope", lr, (COL[1], ROW[1]), (BUTTON, BUTTON), "SCOPE", "ScopePressed"),
        hold_button("Grenade", lr, (COL[1], ROW[2]), (BUTTON, BUTTON), "GRENADE", "GrenadeStart", "GrenadeThrow",
                    font=16),
        hold_button("Weapon", lr, (COL[2], ROW[1]), (BUTTON, BUTTON), "WEAPON", "UpdateWeaponIndex", font=16)]}
    in_car = {"name": "InCar", "active": False, "children": [
        hold_button("Left", ll, (SAFE_X + 80, 150), (130, 130), "LEFT", "CarLeftActivate", "CarLeftDeactivate"),
        hold_button("Right", ll, (SAFE_X + 230, 150), (130, 130), "RIGHT", "CarRightActivate", "CarRightDeactivate"),
        hold_button("Throttle", lr, (COL[0], 300), (150, 150), "GAS", "CarFwdActivate", "CarFwdDeactivate",
                    font=24, color=(0.55, 1, 0.6, 1)),
        hold_button("Reverse", lr, (COL[0], 120), (150, 120), "REVERSE", "CarBwdActivate", "CarBwdDeactivate"),
        hold_button("Brake", lr, (COL[1], 120), (BUTTON, BUTTON), "BRAKE", "BrakePressed", "BrakeDontPressed")]}
    # The hints of the contract, worded for thumbs (the desktop ones name keys).
    hints = [label("ReloadHint", (0.5, 0), (0.5, 0), (0, 120), (400, 40), "Tap RELOAD", 24, (1, 0.85, 0.3, 1),
                   active=False),
             label("CarHint", (0.5, 0), (0.5, 0), (0, 80), (400, 40), "Tap USE to get in", 24, (1, 1, 1, 1),
                   active=False)]
    return {"name": "TouchControls", "active": False, "components": [rect((0, 0), (1, 1), (0, 0), (0, 0))],
            "children": [always, on_foot, in_car] + hints}


def touch_hud(hud):
    controls = touch_controls()
    check_touch_layout(controls, hud)
    return controls


def touch_controller():
    """The touch controller, switched on instead of the desktop one by the control scheme."""
    groups = TOUCH + "/Always", TOUCH + "/OnFoot", TOUCH + "/InCar"
    return {"name": IC[1:], "tag": "InputController", "active": False, "components": [
        {"type": "MobileInputController", "_runSupported": True, "_reloadUI": TOUCH + "/ReloadHint",
         "_availableCarUI": TOUCH + "/CarHint",
         "_independentGameObjects": [groups[0]], "_playerOutCarObjects": [groups[1]],
         "_playerInCarObjects": [groups[2]], "_joystick": TOUCH + "/OnFoot/Joystick",
         "_touchpads": [TOUCH + "/Always/LookPad"], "_scopeButton": TOUCH + "/OnFoot/Scope",
         "text": TOUCH + "/Always/KillCounter"},
        {"type": "MobileInputControllerGN"}]}


def control_scheme():
    """First node of the scene: wakes the desktop or the touch controls, never both."""
    return {"name": "ControlScheme", "components": [
        {"type": "ControlScheme", "_desktopObjects": ["/InputController"] + ["/Canvas/" + n for n in DESKTOP_ONLY],
         "_touchObjects": [IC, TOUCH]}]}


def point_box(rt, cw, ch):
    """The box (x0, y0, x1, y1) in canvas units of a rectangle anchored at one point."""
    ax, ay = rt["anchorMin"][0] * cw, rt["anchorMin"][1] * ch
    px, py = rt["anchoredPosition"]
    sw, sh = rt["sizeDelta"]
    x0 = ax + px - rt["pivot"][0] * sw
    y0 = ay + py - rt["pivot"][1] * sh
    return (x0, y0, x0 + sw, y0 + sh)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


# HUD widgets the control scheme shows only with the desktop controls.
DESKTOP_ONLY = ("Help", "KillCounter")


def check_touch_layout(controls, hud):
    """Every control lies inside the safe area at every screen size, and no two buttons of a
    group overlap, nor a button and a HUD widget such as the radar (the look pad lies under them
    on purpose)."""
    for w, h in TOUCH_SIZES:
        scale = math.exp((math.log(w / 1280.0) + math.log(h / 720.0)) / 2)
        cw, ch = w / scale, h / scale
        fixed = []
        for n in hud:
            rt = n["components"][0]
            drawn = any(c["type"] in ("Image", "Text") for c in n["components"])
            if drawn and rt["anchorMin"] == rt["anchorMax"] and n["name"] not in DESKTOP_ONLY:
                fixed.append((n["name"], point_box(rt, cw, ch)))
        for group in controls["children"]:
            if "children" not in group:
                continue  # a hint
            boxes = []
            for n in group["children"]:
                rt = n["components"][0]
                if rt["anchorMin"] != rt["anchorMax"]:
                    continue  # stretched: the look pad
                box = point_box(rt, cw, ch)
                if box[0] < SAFE_X or box[2] > cw - SAFE_X or box[1] < SAFE_Y or box[3] > ch - SAFE_Y:
                    sys.exit("touch control %s leaves the safe area at %dx%d: %s" % (n["name"], w, h, box))
                for other, ob in boxes + fixed:
                    if overlap(box, ob):
                        sys.exit("touch controls %s and %s overlap at %dx%d" % (n["name"], other, w, h))
                boxes.append((n["name"], box))


# The player's aim point rides on the camera, far along its view: the spine pitches and turns
# with the view, and a shot at the sky (nothing under the crosshair) flies along the view.
LOOK_AT = "/CameraRig/Pivot/MainCamera/LookAt"
LOOK_AT_DISTANCE = 1000
# Every layer but "Ignore Raycast", "Player", "EnemyBase", "Projectile" and "Trigger".
SHOOTING_LAYERS = ~((1 << 2) | (1 << 8) | (1 << 10) | (1 << 13) | (1 << 14))


def ground_node(paths_by_enemy):
    """The terrain, flat wherever something stands or walks: buildings and props, the painted
    roads, start areas (with room for batches), patrol posts and routes, locations, spawn points
    and cars."""
    rects = [tuple(sol) for sol in solids] + [(x0, z0, x1, z1) for _, x0, z0, x1, z1 in painted]
    rects += [(cx - sx / 2, cz - sz / 2, cx + sx / 2, cz + sz / 2) for _, cx, cz, sx, sz, _ in LOCATIONS]
    points = [(x, z, 14.0) for row in STARTS.values() for (x, z) in row]
    points += [(cx, cz, 10.0) for posts in GROUPS for (cx, cz) in posts]
    points += [(x, z, 3.0) for x, z, _ in CARS]
    for sx_, sz_ in sorted({row[2] for row in STARTS.values()}):
        points += [(sx_ + ox, sz_ + oz, 4.0) for ox, oz in respawn_offsets()]
    return terrain.write(ROOT, (rects, points), painted)


def scene():
    geometry = world_nodes()
    routes, paths = patrol_routes()
    geometry.insert(0, ground_node(paths))
    check_quiet_starts(routes)
    for digit, row in STARTS.items():
        for what, (x, z) in zip(("enemy", "player", "spawner"), row):
            if what == "player" and not clear(x, z, 1.5):
                sys.exit("start position of the player for digit %d is inside geometry" % digit)
    e1, p1, s1 = STARTS[1]
    gm = {"type": "GameManager",
          "_pauseObject": "/Canvas/PausePanel", "_gameOverObject": "/Canvas/GameOverPanel",
          "_downloadObject": "/Canvas/LoadingPanel", "_progressText": "/Canvas/LoadingPanel/Percent",
          "_progressBar": "/Canvas/LoadingPanel/Bar"}
    for i in range(20):
        gm["enemy%d" % (i + 1)] = "/Enemy%d" % (i + 1)
    gm.update({"Spawner": "/Spawner", "Player": "/Player", "Enemy": "/EnemyGenerator",
               "SpawnerPosition": [s1[0], 0, s1[1]], "PlayerPosition": [p1[0], 0.05, p1[1]],
               "EnemyPosition": [e1[0], 0, e1[1]],
               "VictoryPanel": "/Canvas/VictoryPanel", "EnemyKilledText": "/Canvas/VictoryPanel/Title"})
    nodes = [
        control_scheme(),
        {"name": "InputController", "tag": "InputController", "components": [
            # The crosshair's ray passes the player's own body, enemy root capsules, projectiles
            # and trigger volumes, as in the test yard: the aim point is what a bullet can hit.
            {"type": "DesktopInputController", "_runSupported": True, "_reloadUI": "/Canvas/ReloadHint",
             "_availableCarUI": "/Canvas/CarHint", "_availableCarText": "/Canvas/CarHint",
             "_helpText": "/Canvas/Help", "_shootingLayers": SHOOTING_LAYERS},
            {"type": "DesktopInputControllerGN"}]},
        touch_controller(),
        {"name": "World", "components": [
            {"type": "RenderSettings", "ambientLight": [0.48, 0.50, 0.55, 1], "fog": True,
             "fogColor": [0.72, 0.77, 0.82, 1], "fogMode": "Linear", "fogStartDistance": 40,
             "fogEndDistance": 160, "skyTopColor": [0.28, 0.48, 0.82, 1], "skyHorizonColor": [0.80, 0.85, 0.9, 1],
             "skyBottomColor": [0.5, 0.5, 0.48, 1], "cloudTexture": "textures/clouds.png"}],
         "children": [
            {"name": "Sun", "rotation": [48, SUN_YAW, 0], "components": [
                {"type": "Light", "color": [1, 0.95, 0.86, 1], "intensity": 1.15, "shadows": "Soft",
                 "shadowStrength": 0.75}]},
            {"name": "NavMesh", "components": [{"type": "NavMeshSurface", "settings": {"agentRadius": 0.4}}]},
            {"name": "Level", "children": geometry}]},
        routes,
        # The three nodes the level table moves: the enemy generator, the spawner and the player.
        enemy_generator_node(e1),
        spawner_node(s1),
    ]
    nodes += enemies(paths)
    nodes += cars()
    nodes += [
        {"name": "Player", "template": PLAYER, "position": [p1[0], 0.05, p1[1]],
         "rotation": [0, START_YAW, 0],
         "overrides": {"PlayerBehaviour": {
             "_cameraBehaviour": "/CameraRig",
             "_ikSettings": {"_lookAt": LOOK_AT},
             "_weaponSettings": {"_allWeapons": ["Rifle", "Pistol"], "_currentWeapon": "Rifle",
                                 "_bulletCountText": "/Canvas/BulletCount"}}},
         "components": [
             {"type": "PlayerBehaviourGN", "_useSavedData": True,
              "_disappearingUI": ["/Canvas/HealthBar", "/Canvas/Crosshair", "/Canvas/BulletCount"]},
             {"type": "PlayerHP", "_healthBarSlider": "/Canvas/HealthBar", "_painSound": "Pain",
              "_disappearingUI": ["/Canvas/HealthBar", "/Canvas/Crosshair", "/Canvas/BulletCount"]},
             {"type": "PlayerHitMarker", "_damageImgParent": "/Canvas/HitMarkers",
              "_damageImgPrefab": "templates/hit_marker.json"},
             {"type": "PlayerVehicleAbility", "_disappearingUI": ["/Canvas/Crosshair", "/Canvas/BulletCount"]}],
         "children": [{"name": "Pain", "components": [
             {"type": "AudioSource", "clip": "sounds/pain_1.wav", "playOnAwake": False, "spatialBlend": 0}]}]},
        {"name": "CameraRig", "position": [p1[0], 0.05, p1[1]], "rotation": [0, START_YAW, 0], "components": [
            {"type": "TPSCamera", "_target": "/Player", "_autoTargetPlayer": True, "_pivot": "Pivot",
             "_playerCameraSettings": {"_camPositionOffset": [0.5, 0, -2.6], "_wallLayers": 4097}}],
         "children": [{"name": "Pivot", "position": [0, 1.6, 0], "children": [
             {"name": "MainCamera", "tag": "MainCamera", "position": [0.5, 0, -2.6], "components": [
                 {"type": "Camera", "fieldOfView": 60, "farClipPlane": 170}, {"type": "AudioListener"}],
              "children": [{"name": "LookAt", "position": [0, 0, LOOK_AT_DISTANCE]}]}]}]},
        {"name": "GameManager", "tag": "GameManager", "components": [gm]},
        locations_node(),
        helicopter_node(),
        canvas(),
    ]
    return {"nodes": nodes}


def count(nodes):
    return sum(1 + count(n.get("children", [])) for n in nodes)


def main():
    s = scene()
    header = ("// The play scene of every level. Generated by tools/playscene/make_play_scene.py: do not edit by\n"
              "// hand; regenerate with  python3 tools/playscene/make_play_scene.py\n")
    with open(OUT, "w") as fh:
        fh.write(header)
        json.dump(s, fh, indent=1, separators=(",", ": "))
        fh.write("\n")
    print("wrote %s: %d nodes before templates" % (os.path.relpath(OUT, ROOT), count(s["nodes"])))
    with open(os.path.join(ROOT, "content", PLAYER), "w") as fh:
        fh.write("// The play world's player: templates/player.json with the head bob's pause adapter (HeadBobGN).\n"
                 "// Generated by tools/playscene/make_play_scene.py from templates/player.json: do not edit by\n"
                 "// hand; regenerate with  python3 tools/playscene/make_play_scene.py\n")
        json.dump(play_player(), fh, indent=1, separators=(",", ": "))
        fh.write("\n")
    print("wrote content/%s" % PLAYER)


if __name__ == "__main__":
    main()
