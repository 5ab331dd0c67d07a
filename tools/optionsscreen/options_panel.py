"""The options screen's nodes, shared by the menu scene tool and the play scene tool.

    options_screen(path, hide, close_on_resume) -> a node named "Options" (an OptionsScreen on an active node) whose
    inactive child "Panel" holds the controls; `path` is the node's own scene path and `hide` the
    path of the screen it opens over (the home panel, the pause panel); `close_on_resume` closes it
    when the game resumes under it (the pause key). Its child "Controls" is the key bindings screen
    (controls_panel), opened by the panel's "Key bindings" button.
"""

DARK = [0.06, 0.08, 0.1, 0.94]
ROW = [0.12, 0.14, 0.17, 1]
BUTTON = [0.2, 0.27, 0.33, 0.96]
ACCENT = [0.85, 0.55, 0.18, 1.0]
WHITE = [1, 1, 1, 1]
DIM = [0.8, 0.8, 0.8, 0.85]


def _rect(amin, amax, pos=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": [0.5, 0.5]}


def _centre(pos, size):
    return _rect((0.5, 0.5), (0.5, 0.5), pos, size)


def _label(name, r, text, font, color=WHITE, align="MiddleCenter"):
    return {"name": name, "components": [r, {"type": "Text", "text": text, "fontSize": font, "color": list(color),
                                             "alignment": align, "raycastTarget": False}]}


def _image(name, r, color, raycast=True):
    img = {"type": "Image", "color": list(color)}
    if not raycast:
        img["raycastTarget"] = False
    return {"name": name, "components": [r, img]}


def _button(name, r, text, target, method):
    return {"name": name, "components": [r, {"type": "Image", "color": list(BUTTON)},
                                         {"type": "Button", "onClick": [{"target": target, "method": method}]}],
            "children": [_label("Label", _rect((0, 0), (1, 1)), text, 24)]}


def _slider(name, r, lo, hi, value, target):
    return {"name": name, "components": [
        r, {"type": "Image", "color": list(ROW)},
        {"type": "Slider", "minValue": lo, "maxValue": hi, "value": value, "wholeNumbers": True,
         "fillRect": "Fill", "handleRect": "Handle", "onValueChanged": [{"target": target, "method": "Changed"}]}],
        "children": [_image("Fill", _rect((0, 0), (1, 1)), ACCENT, raycast=False),
                     _image("Handle", _rect((0, 0), (0, 1), (0, 0), (16, 10)), WHITE, raycast=False)]}


def _toggle(name, r, on, target):
    return {"name": name, "components": [
        r, {"type": "Image", "color": list(ROW)},
        {"type": "Toggle", "isOn": on, "graphic": "Check", "onValueChanged": [{"target": target, "method": "Changed"}]}],
        "children": [_image("Check", _rect((0.15, 0.15), (0.85, 0.85)), ACCENT, raycast=False)]}


# (field, label, kind, lo, hi, default); kinds: "slider" (value shown beside it), "choice" (a slider
# whose value a name shows, in the text field `field + "Text"`), "toggle". The resolution's range is
# the display's modes, set by the screen when it opens.
CONTROLS = [
    ("Controls", [
        ("_lookSensitivity", "Mouse look", "slider", 1, 20, 4),
        ("_scopedLookSensitivity", "Scoped look", "slider", 1, 20, 4),
        ("_padLookSensitivity", "Pad look", "slider", 1, 20, 4),
        ("_padDeadZone", "Pad dead zone", "slider", 0, 50, 15),
        ("_padResponseCurve", "Pad look curve", "choice", 0, 4, 2),
        ("_carCameraSensitivity", "Car camera", "slider", 1, 20, 4),
        ("_invertY", "Invert Y", "toggle", 0, 0, False),
        ("_toggleScope", "Toggle scope", "toggle", 0, 0, False),
        ("_holdCrouch", "Hold to crouch", "toggle", 0, 0, False),
    ]),
    ("Graphics", [
        ("_resolution", "Resolution", "choice", 0, 0, 0),
        ("_fullScreen", "Full screen", "toggle", 0, 0, False),
        ("_vsync", "Vertical sync", "toggle", 0, 0, True),
        ("_frameCap", "Frame cap", "choice", 0, 4, 2),
        ("_shadows", "Shadows *", "choice", 0, 2, 2),
        ("_antiAliasing", "Anti-aliasing *", "choice", 0, 2, 0),
        ("_graphicsQuality", "Graphics quality", "choice", 0, 2, 1),
        ("_renderScale", "Render scale %", "slider", 50, 100, 100),
        ("_dynamicResolution", "Dynamic scale", "choice", 0, 2, 2),
    ]),
    ("Sound and game", [
        ("_masterVolume", "Master volume", "slider", 0, 100, 100),
        ("_effectsVolume", "Effects volume", "slider", 0, 100, 100),
        ("_uiVolume", "Menu volume", "slider", 0, 100, 100),
        ("_muteOnFocusLoss", "Mute unfocused", "toggle", 0, 0, True),
        ("_keyGuide", "Show key guide", "toggle", 0, 0, True),
        ("_crosshairColour", "Crosshair", "choice", 0, 5, 0),
        ("_fieldOfView", "Field of view", "slider", 50, 100, 60),
    ]),
]
COLUMN_X = [-420, 0, 420]
NOTE = "Saved when you go back. * Shadow detail and anti-aliasing change at the next start."


def title(text):
    """A screen's title, beside the Back button: the middle of the top edge is the advertisement
    banner's."""
    return _label("Title", _rect((0, 1), (0, 1), (300, -50), (190, 60)), text, 36, ACCENT, align="MiddleLeft")


def options_screen(path, hide, close_on_resume=False):
    import controls_panel  # here: it builds on this module's helpers
    panel = path + "/Panel"
    children = [
        _image("Shade", dict(_rect((0, 0), (1, 1)), anchorToScreen=True), DARK),  # under a notch too
        title("Options"),
        _button("BackButton", _rect((0, 1), (0, 1), (110, -50), (160, 50)), "Back", path, "Back"),
        # Kept to the bottom edge: a phone's wider screen leaves the canvas fewer units of height.
        _label("Note", _rect((0.5, 0), (0.5, 0), (0, 30), (1100, 30)), NOTE, 18, DIM),
    ]
    # Under the shortest column: the key bindings, a screen of their own over this panel.
    column = min(range(len(CONTROLS)), key=lambda c: len(CONTROLS[c][1]))
    children.append(_button("ControlsButton", _centre((COLUMN_X[column], 170 - len(CONTROLS[column][1]) * 52 - 8),
                                                      (300, 44)), "Key bindings", path + "/Controls", "Open"))
    screen = {"type": "OptionsScreen", "_panel": panel, "_hide": hide, "_closeOnResume": close_on_resume}
    value_labels = []
    for column, (heading, rows) in enumerate(CONTROLS):
        x = COLUMN_X[column]
        # Low and narrow enough to stay under the banner on a phone's shorter canvas.
        children.append(_label(heading.replace(" ", "") + "Heading", _centre((x, 207), (300, 32)), heading, 28, ACCENT))
        for i, (field, text, kind, lo, hi, default) in enumerate(rows):
            y = 170 - i * 52
            name = field.lstrip("_")[0].upper() + field.lstrip("_")[1:]
            children.append(_label(name + "Label", _centre((x - 115, y), (170, 40)), text, 20, align="MiddleLeft"))
            if kind == "toggle":
                children.append(_toggle(name, _centre((x + 35, y), (44, 32)), default, path))
            else:
                children.append(_slider(name, _centre((x + 35, y), (110, 20)), lo, hi, default, path))
                children.append(_label(name + "Value", _centre((x + 152, y), (110, 36)), str(default), 18))
                if kind == "slider":
                    value_labels.append({"type": "SliderValueLabel", "slider": panel + "/" + name,
                                         "label": panel + "/" + name + "Value"})
                else:
                    screen[field + "Text"] = panel + "/" + name + "Value"
            screen[field] = panel + "/" + name
    return {"name": "Options", "components": [_rect((0, 0), (1, 1)), screen],
            "children": [{"name": "Panel", "active": False, "components": [_rect((0, 0), (1, 1))] + value_labels,
                          "children": children},
                         controls_panel.controls_screen(path + "/Controls", panel, close_on_resume)]}
