"""The controls screen's nodes (rebinding), opened from the options screen.

    controls_screen(path, hide, close_on_resume) -> a node named "Controls" (a ControlsScreen on an
    active node) whose inactive child "Panel" lists every action with its two binding buttons;
    `path` is the node's own scene path and `hide` the path of the panel it opens over.

The actions and their order are the game's (BindingAction); the buttons' texts are written by the
screen when it opens, the ones here are the defaults.
"""

from options_panel import ACCENT, DARK, DIM, WHITE, _button, _centre, _image, _label, _rect, title

# (node name, action as the screen lists it, first default, second default), in the game's order.
ACTIONS = [
    ("MoveForward", "Move forward", "W", "Up"), ("MoveBack", "Move back", "S", "Down"),
    ("MoveLeft", "Move left", "A", "Left"), ("MoveRight", "Move right", "D", "Right"),
    ("Run", "Run", "Left Shift", "Pad L-Stick"), ("Jump", "Jump", "Space", "Pad A"),
    ("Crouch", "Crouch", "C", "Pad B"), ("Fire", "Fire", "Left Mouse", "Pad RT"),
    ("Scope", "Scope", "Right Mouse", "Pad LT"), ("Reload", "Reload", "R", "Pad X"),
    ("Grenade", "Throw grenade", "G", "Pad RB"),
    ("NextWeapon", "Next weapon", "Pad LB", "-"), ("Use", "Use / get in", "F", "Pad Y"),
    ("Brake", "Brake", "B", "Pad B"), ("Pause", "Pause", "Escape", "Pad Start"),
]
ROWS_PER_COLUMN = 8


def _binding_button(name, r, text):
    # The screen adds the click listener (which slot it captures); the button carries no call.
    node = _button(name, r, text, None, None)
    node["components"][2] = {"type": "Button"}
    node["children"][0]["components"][1]["fontSize"] = 20
    return node


def controls_screen(path, hide, close_on_resume=False):
    panel = path + "/Panel"
    children = [
        _image("Shade", dict(_rect((0, 0), (1, 1)), anchorToScreen=True), DARK),  # under a notch too
        title("Controls"),
        _button("BackButton", _rect((0, 1), (0, 1), (110, -50), (160, 50)), "Back", path, "Back"),
        # Beside the Reset button, on two lines: the top edge's middle is the advertisement banner's.
        _label("Note", _rect((0, 0), (0, 0), (255, 36), (450, 50)),
               "Click a binding, then press the key, mouse button or pad button for it", 18, DIM, align="MiddleRight"),
    ]
    buttons = []
    for i, (name, action, first, second) in enumerate(ACTIONS):
        column, row = divmod(i, ROWS_PER_COLUMN)
        x = -310 if column == 0 else 310
        y = 186 - row * 54
        children.append(_label(name + "Label", _centre((x - 185, y), (220, 42)), action, 22, align="MiddleLeft"))
        for slot, text in enumerate((first, second)):
            button = name + str(slot + 1)
            children.append(_binding_button(button, _centre((x + 40 + slot * 170, y), (160, 42)), text))
            buttons.append(panel + "/" + button)
    children += [
        # Kept to the bottom edge: a phone's wider screen leaves the canvas fewer units of height.
        _label("Message", _rect((0.5, 0), (0.5, 0), (0, 82), (1100, 34)), "", 22, ACCENT),
        _button("ResetButton", _rect((0.5, 0), (0.5, 0), (0, 36), (300, 50)), "Reset to defaults", path,
                "ResetToDefaults"),
        # Over everything while a binding waits for its key, so a click binds instead of pressing.
        {"name": "Capture", "active": False, "components": [dict(_rect((0, 0), (1, 1)), anchorToScreen=True),
                                                           {"type": "Image", "color": [0, 0, 0, 0.55]}],
         "children": [_label("Prompt", _centre((0, 0), (1100, 60)), "", 30, WHITE)]},
    ]
    screen = {"type": "ControlsScreen", "_panel": panel, "_hide": hide, "_bindingButtons": buttons,
              "_message": panel + "/Message", "_capture": panel + "/Capture", "_prompt": panel + "/Capture/Prompt",
              "_closeOnResume": close_on_resume}
    return {"name": "Controls", "components": [_rect((0, 0), (1, 1)), screen],
            "children": [{"name": "Panel", "active": False, "components": [_rect((0, 0), (1, 1))],
                          "children": children}]}
