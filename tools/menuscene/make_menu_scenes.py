#!/usr/bin/env python3
"""Writes the splash scene, the menu scene and the lock icon of the level buttons.

    python3 tools/menuscene/make_menu_scenes.py

content/scenes/splash.json, content/scenes/menu.json and content/textures/lock.png are generated:
change this script and run it again rather than editing them.
"""
import json
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "optionsscreen"))
import options_panel  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "content", "scenes")
LOCK_PNG = os.path.join(ROOT, "content", "textures", "lock.png")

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

def box(name, pos, size, color, rot=(0, 0, 0), mesh="cube", tex=None, tiling=None):
    material = {"color": list(color)}
    if tex:
        material["mainTexture"] = tex
        material["tiling"] = list(tiling or (1, 1))
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(size),
            "components": [{"type": "MeshRenderer", "mesh": "primitive:" + mesh, "material": material}]}


def lighting(sky_top, sky_horizon):
    return {"type": "RenderSettings", "ambientLight": [0.5, 0.52, 0.58, 1], "fog": False,
            "skyTopColor": list(sky_top), "skyHorizonColor": list(sky_horizon),
            "skyBottomColor": [0.35, 0.35, 0.33, 1]}


def sun():
    return {"name": "Sun", "rotation": [45, -30, 0], "components": [
        {"type": "Light", "color": [1, 0.95, 0.88, 1], "intensity": 1.1, "shadows": "Soft", "shadowStrength": 0.6}]}


def camera(pos, rot):
    return {"name": "MainCamera", "tag": "MainCamera", "position": list(pos), "rotation": list(rot), "components": [
        {"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.05, "farClipPlane": 200},
        {"type": "AudioListener"}]}


def backdrop():
    """A yard at dusk behind the menu: ground, a wall of containers, crates."""
    nodes = [box("Ground", (0, -0.05, 10), (60, 0.1, 60), [0.5, 0.52, 0.45, 1], tex="textures/dirt.png",
                 tiling=(12, 12))]
    colours = [[0.55, 0.22, 0.16, 1], [0.2, 0.35, 0.5, 1], [0.3, 0.42, 0.25, 1], [0.6, 0.5, 0.2, 1]]
    for i in range(7):
        nodes.append(box("Container%d" % i, (-9 + i * 3.0, 1.3, 9 + (i % 2) * 0.6), (2.6, 2.6, 6.0),
                         colours[i % 4], rot=(0, 90 + (i % 3) * 4, 0)))
    nodes.append(box("CrateA", (-2.6, 0.5, 3.5), (1, 1, 1), [0.5, 0.4, 0.28, 1], rot=(0, 20, 0)))
    nodes.append(box("CrateB", (2.8, 0.6, 4.0), (1.2, 1.2, 1.2), [0.45, 0.36, 0.25, 1], rot=(0, -15, 0)))
    nodes.append(box("CrateC", (2.6, 1.55, 4.1), (0.7, 0.7, 0.7), [0.5, 0.42, 0.3, 1], rot=(0, 30, 0)))
    return nodes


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
        image("Shade", full_screen(), [0.04, 0.05, 0.07, 0.55], raycast=False),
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
    world = {"name": "World", "components": [lighting([0.2, 0.3, 0.55, 1], [0.85, 0.62, 0.45, 1])],
             "children": [sun(), camera((0, 1.45, -1.6), (4, 0, 0))] + backdrop()}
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


# ---- the lock icon ---------------------------------------------------------------------------------

def lock_png(w=30, h=34):
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            cx = x - (w - 1) / 2.0
            body = 14 <= y <= 32 and 2 <= x <= w - 3
            r = ((cx) ** 2 + (y - 13) ** 2) ** 0.5
            shackle = y <= 14 and 7.0 <= r <= 10.5
            keyhole = (cx ** 2 + (y - 21) ** 2) ** 0.5 <= 2.4 or (abs(cx) <= 1.1 and 21 <= y <= 27)
            if body and not keyhole:
                row += bytes((235, 190, 70, 255))
            elif shackle:
                row += bytes((210, 210, 215, 255))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(b"\x00" + bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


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
    with open(LOCK_PNG, "wb") as fh:
        fh.write(lock_png())
    print("wrote %s" % os.path.relpath(LOCK_PNG, ROOT))


if __name__ == "__main__":
    main()
