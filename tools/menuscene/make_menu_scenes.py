#!/usr/bin/env python3
"""Writes the splash scene, the menu scene, the lock icon of the level buttons and the home
screen's shade.

    python3 tools/menuscene/make_menu_scenes.py

content/scenes/splash.json, content/scenes/menu.json, content/textures/lock.png and
content/textures/menu_shade.png are generated:
change this script and run it again rather than editing them.
"""
import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "optionsscreen"))
import options_panel  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "playscene"))
import occlusion  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "content", "scenes")
LOCK_PNG = os.path.join(ROOT, "content", "textures", "lock.png")
SHADE_PNG = os.path.join(ROOT, "content", "textures", "menu_shade.png")
# The home screen's shade (shade_png): everywhere, behind the title, toward the edges.
SHADE_BASE, SHADE_TITLE, SHADE_EDGE = 0.08, 0.5, 0.2

LEVELS = 60
LEVELS_PER_PAGE = 20
COLUMNS = 5

# Store pages of RateUs and MoreGames and the ad identifiers: account settings of the studio.
RATE_US_URL = "https://store.example.com/app/harnvik"
MORE_GAMES_URL = "https://store.example.com/developer/harnvik-studio"
ADS = {"type": "ReklamScript", "androidGameId": "5207311", "iosGameId": "5207310", "testModeVidraAds": True,
       "bannerID": "harnvik-banner-top", "interstitialID": "harnvik-interstitial"}

DARK = [0.08, 0.1, 0.12, 0.92]
BUTTON = [0.2, 0.27, 0.33, 0.96]
ACCENT = [0.85, 0.55, 0.18, 1.0]
WHITE = [1, 1, 1, 1]
CONCRETE = (0.72, 0.70, 0.66)


# ---- UI building blocks ------------------------------------------------------------------------

def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def fill():
    return rect((0, 0), (1, 1))


def full_screen():
    """A shade or background: the whole screen, also under a notch (the canvas keeps to the safe area)."""
    r = fill()
    r["anchorToScreen"] = True
    return r


def centre(pos, size):
    return rect((0.5, 0.5), (0.5, 0.5), pos, size)


def label(name, r, text, font, color=WHITE, align="MiddleCenter", active=True):
    n = {"name": name, "components": [r, {"type": "Text", "text": text, "fontSize": font, "color": list(color),
                                          "alignment": align, "raycastTarget": False}]}
    if not active:
        n["active"] = False
    return n


def image(name, r, color, children=None, active=True, raycast=True, sprite=None):
    img = {"type": "Image", "color": list(color)}
    if not raycast:
        img["raycastTarget"] = False
    if sprite:
        img["sprite"] = sprite
    n = {"name": name, "components": [r, img]}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def button(name, r, text, target, method, font=26, color=BUTTON, active=True):
    n = {"name": name, "components": [r, {"type": "Image", "color": list(color)},
                                      {"type": "Button", "onClick": [{"target": target, "method": method}]}],
         "children": [label("Label", fill(), text, font)]}
    if not active:
        n["active"] = False
    return n


def slider(name, r, lo, hi, value, target, method):
    return {"name": name, "components": [
        r, {"type": "Image", "color": [0.12, 0.14, 0.17, 1]},
        {"type": "Slider", "minValue": lo, "maxValue": hi, "value": value, "wholeNumbers": True,
         "fillRect": "Fill", "handleRect": "Handle",
         "onValueChanged": [{"target": target, "method": method}]}],
        "children": [
            image("Fill", fill(), ACCENT, raycast=False),
            image("Handle", rect((0, 0), (0, 1), (0, 0), (18, 12)), WHITE, raycast=False)]}


def canvas(name, sort, children, active=True):
    n = {"name": name, "components": [
        {"type": "Canvas", "sortOrder": sort},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
         "matchWidthOrHeight": 0.5}], "children": children}
    if not active:
        n["active"] = False
    return n


# ---- 3D ----------------------------------------------------------------------------------------

def box(name, pos, size, color, rot=(0, 0, 0), mesh="cube", tex=None, tiling=None, world_tile=None, cast=True):
    material = {"color": list(color) + ([1] if len(color) == 3 else [])}
    if tex:
        material["mainTexture"] = tex
        if world_tile:
            # Laid over each face in metres, as in the play scene: one batch per texture.
            material["worldTile"] = world_tile
        else:
            material["tiling"] = list(tiling or (1, 1))
    renderer = {"type": "MeshRenderer", "mesh": "primitive:" + mesh, "material": material}
    if not cast:
        renderer["castShadows"] = False
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(size),
            "components": [renderer]}


def lighting(sky_top, sky_horizon, ambient=(0.5, 0.52, 0.58), sky_bottom=(0.35, 0.35, 0.33), clouds=False, fog=None):
    settings = {"type": "RenderSettings", "ambientLight": list(ambient) + [1], "fog": bool(fog),
                "skyTopColor": list(sky_top), "skyHorizonColor": list(sky_horizon),
                "skyBottomColor": list(sky_bottom) + [1]}
    if fog:
        colour, start, end = fog
        settings.update({"fogColor": list(colour) + [1], "fogMode": "Linear", "fogStartDistance": start,
                         "fogEndDistance": end})
    if clouds:
        settings["cloudTexture"] = "textures/clouds.png"
    return settings


def sun(rotation=(45, -30, 0), color=(1, 0.95, 0.88), intensity=1.1, strength=0.6):
    return {"name": "Sun", "rotation": list(rotation), "components": [
        {"type": "Light", "color": list(color) + [1], "intensity": intensity, "shadows": "Soft",
         "shadowStrength": strength}]}


def camera(pos, rot):
    return {"name": "MainCamera", "tag": "MainCamera", "position": list(pos), "rotation": list(rot), "components": [
        {"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.05, "farClipPlane": 200},
        {"type": "AudioListener"}]}


# ---- the menu's backdrop: a corner of the village at the harbour road, late in the afternoon ------

MENU_CAMERA = ((0, 1.45, -1.6), (-1.5, 0, 0))
# The sun low behind the camera's left shoulder (degrees: how far it stands over the horizon, and
# how far round to the left of the view's direction): the house fronts on the right of the road
# face it and catch the warm light, and the long shadows of the post and the containers on the left
# fall across the road.
SUN_ELEVATION, SUN_LEFT = 17.0, 122.0
SUN_COLOUR = (1.0, 0.8, 0.58)
KERB = 0.12  # metres the pavement stands over the road

PLASTER = [(0.80, 0.74, 0.62), (0.78, 0.66, 0.56), (0.70, 0.72, 0.74), (0.84, 0.80, 0.72)]
ROOF = [(0.45, 0.22, 0.18), (0.30, 0.32, 0.36), (0.40, 0.36, 0.30)]
CONTAINER = [(0.62, 0.18, 0.14), (0.16, 0.34, 0.55), (0.22, 0.45, 0.26), (0.75, 0.52, 0.12), (0.45, 0.47, 0.50)]
T = "textures/"

# Boxes that shade their neighbours' corners (occlusion.bake), with the renderer each one gets.
occluders = []


def prop(name, pos, size, color, tex=None, tile=None, yaw=0.0, mesh="cube", cast=True, occlude=None):
    """A backdrop box (or other primitive) on its centre `pos`, `size` in metres, turned `yaw`
    degrees about y; a cube's texture repeats every `tile` metres, a round mesh's about that often
    round and up. Cubes and cylinders take part in the corner occlusion (`occlude`, by default
    when they cast a shadow)."""
    tiling = None
    if tex and mesh != "cube":
        tiling = [max(1, round(max(size[0], size[2]) * 3.0 / tile)), max(1, round(size[1] / tile))]
    drawn = size if mesh != "cylinder" else (size[0], size[1] / 2, size[2])
    node = box(name, [round(p, 3) for p in pos], [round(v, 3) for v in drawn], [round(c, 3) for c in color],
               rot=(0, yaw, 0) if yaw else (0, 0, 0), mesh=mesh,
               tex=T + tex + ".png" if tex else None, tiling=tiling,
               world_tile=tile if tex and mesh == "cube" else None, cast=cast)
    if (cast if occlude is None else occlude) and mesh in ("cube", "cylinder") and min(size) >= 0.1:
        form = (pos[0], pos[2], size[0] / 2, size[2] / 2, yaw, pos[1] - size[1] / 2, pos[1] + size[1] / 2)
        occluders.append((form, node["components"][0], mesh == "cube"))
    return node


def ground(patches, extent, fill):
    """The ground as flat slabs that do not overlap (a software renderer pays for every layer of
    pixels): the `patches` (name, x0, z0, x1, z1, colour, texture, tile, top), the first one listed
    winning where they meet, and `fill` (the same without the rectangle) over the rest of
    `extent` (x0, z0, x1, z1). Each slab reaches from under the ground to its top; none casts a
    shadow worth its place in the map."""
    xs = sorted({extent[0], extent[2]} | {v for p in patches for v in (p[1], p[3])})
    zs = sorted({extent[1], extent[3]} | {v for p in patches for v in (p[2], p[4])})

    def owner(x, z):
        return next((i for i, p in enumerate(patches) if p[1] < x < p[3] and p[2] < z < p[4]), -1)

    # Runs along z within each column, then runs of equal columns along x.
    strips = []
    for x0, x1 in zip(xs, xs[1:]):
        col, start = [], 0
        owners = [owner((x0 + x1) / 2, (z0 + z1) / 2) for z0, z1 in zip(zs, zs[1:])]
        for k in range(1, len(owners) + 1):
            if k == len(owners) or owners[k] != owners[start]:
                col.append((zs[start], zs[k], owners[start]))
                start = k
        strips.append(((x0, x1), col))
    pieces = []
    for (x0, x1), col in strips:
        for z0, z1, who in col:
            last = next((pc for pc in pieces if pc[1] == x0 and pc[2:] == [z0, z1, who]), None)
            if last:
                last[1] = x1
            else:
                pieces.append([x0, x1, z0, z1, who])
    nodes, used = [], {}
    for x0, x1, z0, z1, who in pieces:
        name, colour, tex, tile, top = fill if who < 0 else patches[who][0:1] + patches[who][5:]
        used[name] = used.get(name, 0) + 1
        label = name if used[name] == 1 else "%s%d" % (name, used[name])
        nodes.append(prop(label, ((x0 + x1) / 2, (top - 0.1) / 2, (z0 + z1) / 2),
                          (x1 - x0, top + 0.1, z1 - z0), colour, tex, tile, cast=False))
    return nodes


def house(name, front_x, z0, z1, depth, height, color, roof, tex="plaster", tile=3.0, door=True):
    """A house on the right of the road, its front (door, windows) facing the road at `front_x`.
    The sun stands over the road, so its shadow falls behind it where no one sees it: it casts
    none, which keeps the shadow map to the props."""
    length = z1 - z0
    cz = (z0 + z1) / 2
    wall = tuple(0.85 + c * 0.15 for c in color) if tex in ("brick", "wood") else color
    nodes = [prop(name, (front_x + depth / 2, height / 2, cz), (depth, height, length), wall, tex, tile,
                  cast=False, occlude=True),
             prop(name + "Roof", (front_x + depth / 2, height + 0.15, cz), (depth + 0.6, 0.3, length + 0.6), roof,
                  "metal_corrugated", 2.6, cast=False, occlude=True)]
    face = front_x - 0.03
    if door:
        nodes.append(prop(name + "Door", (face, 1.1, cz - length * 0.22), (0.06, 2.2, 1.2), (0.55, 0.42, 0.34),
                          "wood", 1.2, cast=False))
    for k, wz in enumerate((cz + length * 0.22, cz - length * 0.22 if not door else None)):
        if wz is not None:
            nodes.append(prop(name + "Win%d" % k, (face, min(height - 0.9, 1.6), wz), (0.06, 1.0, 1.4),
                              (0.22, 0.28, 0.34), cast=False))
    if height > 4.5:
        for k, wz in enumerate((cz - length * 0.22, cz + length * 0.22)):
            nodes.append(prop(name + "Upper%d" % k, (face, height - 1.3, wz), (0.06, 1.0, 1.4),
                              (0.22, 0.28, 0.34), cast=False))
    return nodes


def container(name, x, z, yaw, color, y=0.0):
    return prop(name, (x, y + 1.3, z), (2.5, 2.6, 6.1), color, "metal_corrugated", 2.6, yaw)


def tree(name, x, z, h):
    return [prop(name, (x, h * 0.35, z), (0.45, h * 0.7, 0.45), (0.95, 0.92, 0.88), "bark", 1.5, mesh="cylinder",
                 cast=False),
            prop(name + "Crown", (x, h * 0.85, z), (h * 0.55, h * 0.6, h * 0.55), (0.9, 0.95, 0.9), "leaves", 2.5,
                 mesh="sphere", cast=False)]


def load_template(path):
    """A template from content/ without its comment lines."""
    with open(os.path.join(ROOT, "content", path)) as fh:
        return json.loads("".join(line for line in fh if not line.lstrip().startswith("//")))


def parked_car(name, x, z, yaw, color):
    """The play scene's car as it looks, parked: the drawn parts of templates/car.json (body,
    cabin, windows, bumpers, lights) recoloured, on four wheel models, with none of its physics."""
    car = load_template("templates/car.json")["root"]
    parts, wheels = [], []
    for child in car["children"]:
        comps = [c["type"] for c in child.get("components", [])]
        if comps == ["MeshRenderer"]:
            part = json.loads(json.dumps(child))
            if part["name"] in ("Body", "Cabin"):
                part["components"][0]["material"]["color"] = list(color) + [1]
            else:
                part["components"][0]["castShadows"] = False  # inside the body's shadow
            parts.append(part)
        elif comps == ["WheelCollider"]:
            side = 1 if child["position"][0] > 0 else -1
            wheels.append({"name": child["name"], "template": "templates/car_wheel.json",
                           "position": child["position"], "rotation": [0, 0 if side > 0 else 180, 0]})
    radius = next(c["radius"] for ch in car["children"] for c in ch.get("components", [])
                  if c["type"] == "WheelCollider")
    occluders.append(((x, z, 0.75, 2.1, yaw, 0.0, radius + 1.15), None, True))
    return {"name": name, "position": [x, radius, z], "rotation": [0, yaw, 0], "children": parts + wheels}


def soldier(name, x, z, yaw, palette):
    """An enemy soldier standing guard with his rifle: the rig and its animator, no behaviour."""
    return {"name": name, "position": [x, 0, z], "rotation": [0, yaw, 0], "components": [
        {"type": "SoldierRig", "description": "animation/soldier_rig.json", "palette": palette, "rifle": True},
        {"type": "Animator", "controller": "animation/enemy.json", "applyRootMotion": False}]}


def backdrop():
    """The place behind the home screen: the harbour road running away between a row of house
    fronts on the right and a sandbag post with a guard, crates and stacked containers on the
    left, warehouses and trees far off under the low sun. The middle of the view, behind the
    buttons, is the road's far end and the sky."""
    del occluders[:]
    n = ground([("Road", -2.6, -4, 2.6, 120, (1, 1, 1), "road", 4.0, 0.0),
                ("Pavement", 2.6, 12, 5.8, 60, CONCRETE, "concrete", 3.0, KERB),
                ("PavementNear", 2.6, -4, 5.8, 5.5, CONCRETE, "concrete", 3.0, KERB),
                ("LayBy", 2.6, 5.5, 5.8, 12, (1, 1, 1), "road", 4.0, 0.0),
                ("Yard", -12, 1, -2.6, 24, (0.85, 0.83, 0.8), "concrete", 3.0, 0.02),
                ("GrassLeft", -60, 26, -2.6, 100, (0.9, 0.95, 0.85), "grass", 4.0, 0.0),
                ("GrassRight", 11, 40, 70, 110, (0.9, 0.95, 0.85), "grass", 4.0, 0.0)],
               (-80, -4, 80, 120), ("Ground", (0.92, 0.86, 0.78), "dirt", 4.0, 0.0))

    # The house fronts on the right, in the sun.
    n += house("HouseA", 5.8, 5, 13, 6, 4.2, PLASTER[0], ROOF[0])
    n += house("HouseB", 6.2, 13.6, 23, 7, 6.0, PLASTER[2], ROOF[1], "brick", 2.0)
    n += house("HouseC", 5.8, 23.6, 31, 6, 3.8, PLASTER[1], ROOF[2])
    n += house("HouseD", 6.4, 31.6, 40, 8, 5.0, PLASTER[3], ROOF[0], door=False)
    n.append(parked_car("ParkedCar", 3.9, 9.0, 4, (0.24, 0.32, 0.42)))  # in the lay-by
    n.append(prop("Barrel", (3.3, KERB + 0.45, 3.4), (0.6, 0.9, 0.6), (0.9, 0.75, 0.65), "metal_rust", 1.5,
                  mesh="cylinder"))
    n.append(prop("CrateR", (4.4, KERB + 0.4, 4.6), (0.8, 0.8, 0.8), (0.92, 0.86, 0.78), "wood", 1.2, yaw=15))

    # The sandbag post on the left with its guard, a barrel and crates; containers behind.
    n.append(prop("SandbagsA", (-3.2, 0.5, 7.0), (3.2, 1.0, 0.8), (0.95, 0.92, 0.86), "sandbag", 0.8, yaw=-15))
    n.append(prop("SandbagsB", (-5.3, 0.5, 8.9), (2.4, 1.0, 0.8), (0.95, 0.92, 0.86), "sandbag", 0.8, yaw=70))
    n.append(soldier("Guard", -2.7, 6.1, 200, "enemy_urban"))
    n.append(prop("BarrelL", (-2.9, 0.45, 3.6), (0.6, 0.9, 0.6), (0.75, 0.8, 0.85), "metal_rust", 1.5, mesh="cylinder"))
    n.append(prop("BarrelL2", (-3.6, 0.45, 4.1), (0.6, 0.9, 0.6), (0.9, 0.75, 0.65), "metal_rust", 1.5,
                  mesh="cylinder"))
    n.append(prop("CrateA", (-6.2, 0.5, 8.6), (1.0, 1.0, 1.0), (0.92, 0.86, 0.78), "wood", 1.2, yaw=10))
    n.append(prop("CrateB", (-6.0, 1.35, 8.7), (0.7, 0.7, 0.7), (0.92, 0.86, 0.78), "wood", 1.2, yaw=35))
    n.append(prop("CrateC", (-7.3, 0.5, 8.2), (1.0, 1.0, 1.0), (0.85, 0.8, 0.72), "wood", 1.2, yaw=-5))
    n.append(container("ContainerA", -10.0, 13.0, 84, CONTAINER[0]))
    n.append(container("ContainerB", -10.4, 13.2, 88, CONTAINER[1], y=2.6))
    n.append(container("ContainerC", -6.5, 19.0, 12, CONTAINER[2]))
    n.append(container("ContainerD", -13.0, 22.0, 80, CONTAINER[3]))
    n.append(container("ContainerE", -16.6, 13.6, 92, CONTAINER[4]))

    # Far off: a warehouse and a tower at the end of the road, trees on the fields.
    n.append(prop("Warehouse", (-24, 4, 48), (20, 8, 12), (0.62, 0.64, 0.66), "metal_corrugated", 2.6, yaw=8,
                  cast=False))
    n.append(prop("Tower", (9, 4.5, 64), (5, 9, 5), CONCRETE, "concrete", 3.0, cast=False))
    for i, (x, z, h) in enumerate([(-8, 34, 7), (-15, 30, 6), (12, 46, 8), (18, 52, 6), (-4, 70, 9), (24, 40, 7)]):
        n += tree("Tree%d" % i, x, z, h)
    occlusion.bake(occluders)
    return n


# ---- weapon models (in the order of the player's weapon list) ---------------------------------

GUNMETAL = [0.16, 0.17, 0.19, 1]
POLYMER = [0.30, 0.25, 0.19, 1]
PISTOL_FRAME = [0.2, 0.2, 0.22, 1]

# The guns as the player carries them (templates/player.json, the rig's prop rifle): grip at the
# origin, barrel along +z. (name, mesh, centre, size, euler, colour); a cylinder's size is its
# radius and height.
RIFLE_PARTS = [
    ("Receiver", "cube", (0, 0.075, 0.05), (0.05, 0.08, 0.34), (0, 0, 0), GUNMETAL),
    ("Rail", "cube", (0, 0.125, 0.12), (0.03, 0.02, 0.30), (0, 0, 0), GUNMETAL),
    ("RearSight", "cube", (0, 0.14, -0.07), (0.026, 0.05, 0.05), (0, 0, 0), GUNMETAL),
    ("Handguard", "cube", (0, 0.07, 0.345), (0.058, 0.068, 0.25), (0, 0, 0), POLYMER),
    ("Barrel", "cylinder", (0, 0.075, 0.60), (0.011, 0.27), (90, 0, 0), GUNMETAL),
    ("MuzzleBrake", "cylinder", (0, 0.075, 0.75), (0.017, 0.06), (90, 0, 0), GUNMETAL),
    ("FrontSight", "cube", (0, 0.11, 0.54), (0.014, 0.075, 0.018), (0, 0, 0), GUNMETAL),
    ("Magazine", "cube", (0, -0.01, 0.15), (0.032, 0.11, 0.065), (-8, 0, 0), GUNMETAL),
    ("MagazineLower", "cube", (0, -0.095, 0.18), (0.030, 0.09, 0.060), (-25, 0, 0), GUNMETAL),
    ("Grip", "cube", (0, -0.005, -0.005), (0.035, 0.10, 0.045), (15, 0, 0), POLYMER),
    ("TriggerGuard", "cube", (0, 0.0, 0.055), (0.012, 0.012, 0.075), (0, 0, 0), GUNMETAL),
    ("TriggerGuardFront", "cube", (0, 0.018, 0.088), (0.012, 0.04, 0.012), (0, 0, 0), GUNMETAL),
    ("Stock", "cube", (0, 0.075, -0.19), (0.032, 0.04, 0.17), (0, 0, 0), POLYMER),
    ("StockLower", "cube", (0, 0.02, -0.215), (0.028, 0.03, 0.16), (-16, 0, 0), POLYMER),
    ("Butt", "cube", (0, 0.045, -0.295), (0.045, 0.125, 0.05), (0, 0, 0), POLYMER),
]
PISTOL_PARTS = [
    ("Slide", "cube", (0, 0.06, 0.05), (0.03, 0.036, 0.19), (0, 0, 0), GUNMETAL),
    ("Frame", "cube", (0, 0.032, 0.065), (0.028, 0.024, 0.13), (0, 0, 0), PISTOL_FRAME),
    ("Grip", "cube", (0, 0, -0.01), (0.03, 0.10, 0.045), (15, 0, 0), [0.12, 0.12, 0.13, 1]),
    ("MagazinePlate", "cube", (0, -0.05, -0.024), (0.034, 0.012, 0.05), (15, 0, 0), GUNMETAL),
    ("TriggerGuard", "cube", (0, -0.002, 0.045), (0.008, 0.008, 0.05), (0, 0, 0), PISTOL_FRAME),
    ("TriggerGuardFront", "cube", (0, 0.01, 0.068), (0.008, 0.03, 0.008), (0, 0, 0), PISTOL_FRAME),
    ("FrontSight", "cube", (0, 0.083, 0.135), (0.008, 0.01, 0.01), (0, 0, 0), [0.05, 0.05, 0.05, 1]),
    ("RearSight", "cube", (0, 0.083, -0.035), (0.028, 0.01, 0.012), (0, 0, 0), [0.05, 0.05, 0.05, 1]),
]


def gun_parts(parts, centre):
    """The parts as boxes and cylinders about `centre` (so the turntable turns the gun about its
    middle)."""
    out = []
    for name, mesh, pos, size, rot, colour in parts:
        if mesh == "cylinder":
            size = (size[0] * 2, size[1] / 2, size[0] * 2)
        at = tuple(round(p - c, 4) for p, c in zip(pos, centre))
        out.append(box(name, at, size, colour, rot=rot, mesh=mesh))
    return out


def rifle():
    return {"name": "Rifle", "position": [0, 1.35, 0], "rotation": [0, 90, 0], "scale": [1.05, 1.05, 1.05],
            "components": [{"type": "PreviewTurntable", "degreesPerSecond": 35}],
            "children": gun_parts(RIFLE_PARTS, (0, 0.04, 0.23))}


def pistol():
    return {"name": "Pistol", "position": [0, 1.35, 0], "scale": [2.6, 2.6, 2.6], "rotation": [0, 90, 0],
            "components": [{"type": "PreviewTurntable", "degreesPerSecond": 35}],
            "children": gun_parts(PISTOL_PARTS, (0, 0.03, 0.06))}


# ---- the menu's panels ---------------------------------------------------------------------------

M = "/MenuManager"
LS = "/LevelSelect"


def home_panel():
    items = [("Play", "/LevelSelect", "ShowLevels"), ("Locations", M, "LocationPreviewOn"),
             ("Settings", M, "SettingsPreviewOn"), ("Rate us", M, "RateUs"), ("More games", M, "MoreGames"),
             ("Quit", M, "Exit")]
    children = [
        image("Shade", full_screen(), [0.03, 0.035, 0.05, 1], raycast=False, sprite="textures/menu_shade.png"),
        label("Title", rect((0.5, 1), (0.5, 1), (0, -150), (900, 110)), "HARNVIK", 80, ACCENT),
        label("Subtitle", rect((0.5, 1), (0.5, 1), (0, -215), (900, 40)), "sixty levels, one yard, no mercy", 24,
              [0.9, 0.9, 0.9, 0.85]),
    ]
    for i, (text, target, method) in enumerate(items):
        name = text.replace(" ", "") + "Button"
        # Six buttons in 360 units: they fit under the subtitle on a 20:9 phone with a system bar.
        children.append(button(name, centre((0, 30 - i * 60), (340, 50)), text, target, method,
                               color=ACCENT if i == 0 else BUTTON))
    # The desktop options (controls, graphics, sound) open from the upper right corner.
    children.append(button("OptionsButton", rect((1, 1), (1, 1), (-120, -50), (200, 50)), "Options",
                           "/CanvasMain/Options", "Open", font=24))
    return {"name": "HomePanel", "components": [fill()], "children": children}


def back_button(target, method, name="BackButton"):
    return button(name, rect((0, 1), (0, 1), (110, -50), (160, 50)), "Back", target, method, font=24)


def settings_panel():
    p = "/CanvasMain/SettingsPanel"
    children = [
        image("Shade", full_screen(), DARK),
        label("Title", rect((0.5, 1), (0.5, 1), (0, -110), (600, 60)), "Settings", 44, ACCENT),
        back_button(M, "HomePreviewOn"),
        label("AutoShootLabel", centre((-150, 120), (400, 44)), "Auto-shoot", 28, align="MiddleLeft"),
        {"name": "AutoShoot", "components": [
            centre((170, 120), (56, 44)), {"type": "Image", "color": [0.12, 0.14, 0.17, 1]},
            {"type": "Toggle", "isOn": False, "graphic": "Check",
             "onValueChanged": [{"target": p, "method": "AutoShootToggleChanged"}]}],
         "children": [image("Check", rect((0.15, 0.15), (0.85, 0.85)), ACCENT, raycast=False)]},
        label("SensitivityLabel", centre((-150, 20), (400, 44)), "Touch-pad sensitivity", 28, align="MiddleLeft"),
        label("SensitivityRange", centre((170, 52), (320, 24)), "1 - 100", 16, [0.8, 0.8, 0.8, 0.8]),
        slider("Sensitivity", centre((170, 20), (320, 26)), 1, 100, 30, p, "TouchpadSensitivityChanged"),
        label("AimingLabel", centre((-150, -80), (400, 44)), "Aiming sensitivity", 28, align="MiddleLeft"),
        label("AimingRange", centre((170, -48), (320, 24)), "1 - 50", 16, [0.8, 0.8, 0.8, 0.8]),
        slider("Aiming", centre((170, -80), (320, 26)), 1, 50, 14, p, "TouchpadAimingSensitivityChanged"),
        label("Note", centre((0, -190), (900, 40)), "Saved when you press Play or Quit", 20, [0.8, 0.8, 0.8, 0.8]),
        label("SensitivityValue", centre((370, 20), (70, 40)), "30", 26),
        label("AimingValue", centre((370, -80), (70, 40)), "14", 26),
    ]
    return {"name": "SettingsPanel", "active": False, "components": [
        fill(),
        {"type": "SettingsPreview", "_autoShootToggle": p + "/AutoShoot",
         "_touchpadSensitivitySlider": p + "/Sensitivity", "_touchpadAimingSensitivitySlider": p + "/Aiming",
         "_click": "/Click"},
        {"type": "SliderValueLabel", "slider": p + "/Sensitivity", "label": p + "/SensitivityValue"},
        {"type": "SliderValueLabel", "slider": p + "/Aiming", "label": p + "/AimingValue"}], "children": children}


LOCATIONS = [
    ("Harbour", "The container harbour: stacked boxes, narrow lanes and long sight lines.", [0.2, 0.35, 0.5, 1]),
    ("Old town", "Low houses and walled yards where the patrols know every corner.", [0.55, 0.4, 0.28, 1]),
    ("Depot", "Fuel depot and wrecks on open ground; keep moving or be seen.", [0.35, 0.42, 0.25, 1]),
]


def location_panel():
    p = "/CanvasMain/LocationPanel"
    locations = []
    for name, info, colour in LOCATIONS:
        locations.append({"name": name, "components": [
            centre((0, 40), (640, 300)),
            {"type": "LocationInformation", "_availableSceneImage": "Picture", "_sceneIndex": 2,
             "_information": info}],
            "children": [image("Picture", fill(), colour, raycast=False, active=False, children=[
                label("Name", fill(), name, 48)])]})
    children = [image("Shade", full_screen(), DARK), label("Title", rect((0.5, 1), (0.5, 1), (0, -110), (600, 60)),
                                                    "Locations", 44, ACCENT),
                back_button(M, "HomePreviewOn")]
    children += locations
    children += [
        label("Information", centre((0, -150), (800, 60)), "", 24),
        button("PreviousButton", centre((-400, 40), (70, 70)), "<", p, "PreviousLocation", font=40),
        button("NextButton", centre((400, 40), (70, 70)), ">", p, "NextLocation", font=40),
        button("ChooseWeapon", centre((0, -240), (340, 56)), "Choose weapon", p, "ShowBuyWeaponPreview",
               color=ACCENT),
    ]
    return {"name": "LocationPanel", "components": [
        fill(),
        {"type": "LocationPreview", "_locations": [p + "/" + n for n, _, _ in LOCATIONS],
         "_locationInformationText": p + "/Information", "_previousButton": p + "/PreviousButton",
         "_nextButton": p + "/NextButton", "_click": "/Click", "_menuScript": M}], "children": children}


def weapon_panel():
    p = "/CanvasMain/WeaponPanel"
    children = [
        image("TopBar", rect((0, 1), (1, 1), (0, -75), (0, 150)), [0.06, 0.07, 0.09, 0.8], raycast=False),
        label("Title", rect((0.5, 1), (0.5, 1), (0, -112), (600, 60)), "Choose your weapon", 40, ACCENT),
        back_button(M, "HomePreviewOn"),
        image("NameBar", rect((0.5, 0), (0.5, 0), (0, 190), (420, 60)), [0.06, 0.07, 0.09, 0.75], raycast=False),
        label("WeaponName", rect((0.5, 0), (0.5, 0), (0, 190), (420, 60)), "", 36),
        button("PreviousButton", rect((0.5, 0), (0.5, 0), (-270, 190), (70, 60)), "<", p, "ShowPreviousWeapon",
               font=40),
        button("NextButton", rect((0.5, 0), (0.5, 0), (270, 190), (70, 60)), ">", p, "ShowNextWeapon", font=40),
        button("PlayButton", rect((0.5, 0), (0.5, 0), (0, 90), (340, 64)), "Play", p, "Play", font=32,
               color=ACCENT),
        # The models sit in the world in front of the menu camera and hide with the panel.
        {"name": "Models", "children": [rifle(), pistol()]},
    ]
    return {"name": "WeaponPanel", "components": [
        fill(),
        {"type": "BoughtWeaponPreview", "_weapons": [p + "/Models/Rifle", p + "/Models/Pistol"],
         "_weaponNameText": p + "/WeaponName", "_previousButton": p + "/PreviousButton",
         "_nextButton": p + "/NextButton", "_click": "/Click", "_downloadingPreview": "/CanvasMain/LoadingPanel",
         "_progressText": "/CanvasMain/LoadingPanel/Percent", "_progressSlider": "/CanvasMain/LoadingPanel/Bar"}],
        "children": children}


def loading_panel():
    return {"name": "LoadingPanel", "active": False, "components": [fill(), {"type": "Image", "color": [0.03, 0.04, 0.05, 1]}],
            "children": [
                label("Title", centre((0, 80), (600, 60)), "Loading", 44, ACCENT),
                {"name": "Bar", "components": [
                    centre((0, 0), (600, 26)), {"type": "Image", "color": [0.12, 0.14, 0.17, 1], "raycastTarget": False},
                    {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 0, "fillRect": "Fill",
                     "interactable": False}],
                 "children": [image("Fill", fill(), ACCENT, raycast=False)]},
                label("Percent", centre((0, -50), (300, 40)), "0%", 28)]}


def level_button(level):
    """A level button "Level#N": background image, number, lock icon (the second image)."""
    return {"name": "Level#%d" % level, "components": [
        rect((0, 0), (0, 0), (0, 0), (170, 96)), {"type": "Image", "color": BUTTON},
        {"type": "Button", "disabledColor": [0.55, 0.55, 0.55, 0.85]}, {"type": "LockUnlockButton"}],
        "children": [
            label("Number", rect((0, 0), (1, 1), (0, 8), (0, -16)), "?", 40),
            image("Lock", rect((1, 0), (1, 0), (-22, 22), (30, 34)), WHITE, raycast=False, sprite="textures/lock.png")]}


def level_canvas():
    pages = []
    pager = LS
    for page in range(LEVELS // LEVELS_PER_PAGE):
        buttons = []
        for k in range(LEVELS_PER_PAGE):
            level = page * LEVELS_PER_PAGE + k + 1
            b = level_button(level)
            row, col = divmod(k, COLUMNS)
            b["components"][0] = centre(((col - (COLUMNS - 1) / 2) * 200, 140 - row * 112), (170, 92))
            buttons.append(b)
        pages.append({"name": "Page%d" % (page + 1), "components": [fill()], "children": buttons})
    children = [
        image("Background", full_screen(), [0.07, 0.09, 0.11, 1]),
        label("Title", rect((0.5, 1), (0.5, 1), (0, -108), (600, 56)), "Select level", 44, ACCENT),
        back_button(LS, "home"),
        label("PageText", rect((0.5, 0), (0.5, 0), (0, 50), (400, 40)), "Levels 1-20", 24),
        {"name": "Pages", "components": [fill()], "children": pages},
        button("PreviousPage", rect((0.5, 0), (0.5, 0), (-260, 50), (120, 50)), "<", "/CanvasLevel/Pages",
               "PreviousPage", font=36),
        button("NextPage", rect((0.5, 0), (0.5, 0), (260, 50), (120, 50)), ">", "/CanvasLevel/Pages", "NextPage",
               font=36),
        {"name": "LoadingBar", "active": True, "components": [
            rect((0.5, 0), (0.5, 0), (0, 10), (400, 8)), {"type": "Image", "color": [0.12, 0.14, 0.17, 1]},
            {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 0, "interactable": False}]},
    ]
    pager_component = {"type": "LevelPager", "_pages": ["/CanvasLevel/Pages/Page%d" % (i + 1) for i in range(len(pages))],
                       "_previousButton": "/CanvasLevel/PreviousPage", "_nextButton": "/CanvasLevel/NextPage",
                       "_pageText": "/CanvasLevel/PageText", "_click": "/Click", "_levelsPerPage": LEVELS_PER_PAGE}
    children[4]["components"].append(pager_component)
    return canvas("CanvasLevel", 1, children)


def menu_scene():
    # Late afternoon: a deep blue overhead over a warm haze at the horizon, clouds drifting, the
    # far houses fading into the haze.
    env = lighting([0.2, 0.42, 0.84, 1], [0.9, 0.86, 0.8, 1], ambient=(0.4, 0.42, 0.5),
                   sky_bottom=(0.45, 0.4, 0.34), clouds=True, fog=((0.86, 0.76, 0.64), 35, 170))
    # The light travels away from the sun: toward the camera and to the right.
    light = sun((SUN_ELEVATION, 180 - SUN_LEFT, 0), SUN_COLOUR, 1.6, 0.8)
    world = {"name": "World", "components": [env],
             "children": [light, camera(*MENU_CAMERA)] + backdrop()}
    manager = {"name": "MenuManager", "components": [
        {"type": "MenuPreview", "_homePreview": "/CanvasMain/HomePanel", "_settingsPreview": "/CanvasMain/SettingsPanel",
         "_locationPreview": "/CanvasMain/LocationPanel", "_buyWeaponPreview": "/CanvasMain/WeaponPanel",
         "_downloadingPreview": "/CanvasMain/LoadingPanel", "_click": "/Click",
         "rateUsURL": RATE_US_URL, "moreGamesURL": MORE_GAMES_URL}]}
    select = {"name": "LevelSelect", "components": [
        {"type": "levelselectmanager", "menuTapSfx": "sounds/ui_click.wav", "LoadingBar": "/CanvasLevel/LoadingBar",
         "LevelSlider": "/CanvasLevel/Pages", "progressText": "/CanvasLevel/PageText", "CanvasMain": "/CanvasMain",
         "CanvasLevel": "/CanvasLevel", "menuScript": M}]}
    click = {"name": "Click", "components": [
        {"type": "AudioSource", "clip": "sounds/ui_click.wav", "playOnAwake": False, "spatialBlend": 0,
         "group": "UI"}]}
    share = {"name": "Share", "components": [{"type": "ShareManager", "shareURL": RATE_US_URL}]}
    main = canvas("CanvasMain", 0, [home_panel(), settings_panel(), location_panel(), weapon_panel(), loading_panel(),
                                    options_panel.options_screen("/CanvasMain/Options", "/CanvasMain/HomePanel")])
    # Only the first scene's ad component survives; this copy serves runs started in the menu.
    ads = {"name": "Ads", "components": [dict(ADS)]}
    return {"nodes": [ads, world, click, manager, select, share, main, level_canvas()]}


def splash_scene():
    world = {"name": "World", "components": [lighting([0.05, 0.06, 0.1, 1], [0.15, 0.16, 0.2, 1])],
             "children": [sun(), camera((0, 1.5, -4), (0, 0, 0))]}
    spinner = {"name": "Spinner", "position": [0, 1.5, 0], "components": [], "children": [
        box("Blade%d" % i, (0, 0, 0), (0.9, 0.08, 0.08), ACCENT if i == 0 else [0.8, 0.8, 0.8, 1],
            rot=(0, 0, i * 45)) for i in range(4)]}
    ui = canvas("Canvas", 0, [
        label("Title", rect((0.5, 1), (0.5, 1), (0, -140), (900, 110)), "HARNVIK", 88, ACCENT),
        label("Loading", rect((0.5, 0), (0.5, 0), (0, 90), (600, 40)), "Loading...", 26, [0.9, 0.9, 0.9, 0.9]),
    ])
    splash = {"name": "Splash", "components": [{"type": "SplashScreen"},
                                               {"type": "SplashScreen1", "loadingspinner": "/Spinner"}]}
    ads = {"name": "Ads", "components": [dict(ADS)]}
    return {"nodes": [ads, world, spinner, ui, splash]}


# ---- the lock icon and the home screen's shade ------------------------------------------------------

def png(w, h, pixel):
    """An RGBA PNG of `pixel(x, y)` -> (r, g, b, a) bytes, top row first."""
    rows = [b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h)]

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def lock_png(w=30, h=34):
    def pixel(x, y):
        cx = x - (w - 1) / 2.0
        body = 14 <= y <= 32 and 2 <= x <= w - 3
        r = ((cx) ** 2 + (y - 13) ** 2) ** 0.5
        shackle = y <= 14 and 7.0 <= r <= 10.5
        keyhole = (cx ** 2 + (y - 21) ** 2) ** 0.5 <= 2.4 or (abs(cx) <= 1.1 and 21 <= y <= 27)
        if body and not keyhole:
            return (235, 190, 70, 255)
        if shackle:
            return (210, 210, 215, 255)
        return (0, 0, 0, 0)
    return png(w, h, pixel)


def smoothstep(a, b, x):
    t = min(1.0, max(0.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


def shade_png(w=160, h=90):
    """The home screen's shade over the backdrop, white with the darkening in alpha (the Image
    tints it): a soft dark cloud behind the title and subtitle, so they read against a bright sky,
    a light vignette toward the edges, and little elsewhere, so the place shows."""
    def pixel(x, y):
        u, v = (x + 0.5) / w, (y + 0.5) / h
        title = SHADE_TITLE * math.exp(-((u - 0.5) / 0.21) ** 2 - ((v - 0.24) / 0.12) ** 2)
        edge = SHADE_EDGE * smoothstep(0.45, 0.85, math.hypot((u - 0.5) * 1.2, v - 0.5))
        a = 1.0 - (1.0 - SHADE_BASE) * (1.0 - title) * (1.0 - edge)
        return (255, 255, 255, int(round(a * 255)))
    return png(w, h, pixel)


def count(nodes):
    return sum(1 + count(n.get("children", [])) for n in nodes)


def write(name, scene, what):
    path = os.path.join(SCENES, name + ".json")
    header = ("// %s Generated by tools/menuscene/make_menu_scenes.py: do not edit by hand;\n"
              "// regenerate with  python3 tools/menuscene/make_menu_scenes.py\n" % what)
    with open(path, "w") as fh:
        fh.write(header)
        json.dump(scene, fh, indent=1, separators=(",", ": "))
        fh.write("\n")
    print("wrote %s: %d nodes" % (os.path.relpath(path, ROOT), count(scene["nodes"])))


def main():
    write("splash", splash_scene(), "The splash scene: three seconds, then the menu.")
    write("menu", menu_scene(), "The menu scene: home, settings, locations, weapons, loading, level select.")
    for path, data in ((LOCK_PNG, lock_png()), (SHADE_PNG, shade_png())):
        with open(path, "wb") as fh:
            fh.write(data)
        print("wrote %s" % os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
