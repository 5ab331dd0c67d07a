#include "platform/input/AutoplayTouch.h"

#include <cmath>

#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiService.h"

namespace Engine {
namespace {
/// Where the touch controls hang in a scene that has them.
constexpr std::string_view kControlsPath = "Canvas/TouchControls";
/// A look finger that wandered this far (pixels) from where it went down is set down again.
constexpr float kLookReach = 300.0f;
/// Frames without motion after which the look finger lifts.
constexpr int kLookRestFrames = 20;
/// The most motion (pixels) kept for the next frame while the look finger is set down again.
constexpr float kMaxCarriedMotion = 120.0f;

Node* FindActiveBelow(Node& node, std::string_view name) {
    for (Node* child : node.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        if (child->Name() == name) return child;
        if (Node* found = FindActiveBelow(*child, name)) return found;
    }
    return nullptr;
}

Vector2 CentreOf(const Node& node) { return PlacementOf(&node).ScreenRect().Center(); }
}  // namespace

void AutoplayTouch::Take(const InputEvent& event) {
    using T = InputEvent::Type;
    const auto key = static_cast<std::size_t>(event.key);
    switch (event.type) {
        case T::KeyDown:
            _held[key] = true;
            _tapped[key] = true;
            if (event.key == KeyCode::Mouse1) _scopeTap = true;
            break;
        case T::KeyUp:
            _held[key] = false;
            if (event.key == KeyCode::Mouse1) _scopeTap = true;
            break;
        case T::MouseMove:
            _motion = _motion + event.delta;
            _pointer = event.hasPosition ? event.position : _pointer + event.delta;
            break;
        case T::MousePosition:
            _pointer = event.position;
            break;
        default:
            break;
    }
}

Node* AutoplayTouch::Control(const char* name) const {
    return _root ? FindActiveBelow(*_root, name) : nullptr;
}

void AutoplayTouch::Place(int id, bool down, Vector2 at) {
    Finger& f = _fingers[id];
    if (down && !f.down) {
        _input.Inject(InputEvent::TouchAt(InputEvent::Type::TouchBegan, id, at));
        f = {true, at};
    } else if (down && (at.x != f.position.x || at.y != f.position.y)) {
        _input.Inject(InputEvent::TouchAt(InputEvent::Type::TouchMoved, id, at));
        f.position = at;
    } else if (!down && f.down) {
        _input.Inject(InputEvent::TouchAt(InputEvent::Type::TouchEnded, id, f.position));
        f.down = false;
    }
}

void AutoplayTouch::HoldButton(const char* name, bool held) {
    auto [it, added] =
        _buttonFingers.try_emplace(name, kPointerFinger + 1 + static_cast<int>(_buttonFingers.size()));
    (void)added;
    Node* button = held ? Control(name) : nullptr;
    Place(it->second, button != nullptr, button ? CentreOf(*button) : Vector2{});
}

void AutoplayTouch::Stick(Node* stick) {
    const float right = (Held(KeyCode::D) ? 1.0f : 0.0f) - (Held(KeyCode::A) ? 1.0f : 0.0f);
    const float forward = (Held(KeyCode::W) ? 1.0f : 0.0f) - (Held(KeyCode::S) ? 1.0f : 0.0f);
    if (!stick || (right == 0.0f && forward == 0.0f)) {
        Place(kStickFinger, false, {});
        return;
    }
    const RectPlacement placement = PlacementOf(stick);
    const Vector2 size = placement.local.Size();
    const Vector2 centre = placement.ScreenRect().Center();
    // Walking: well outside the dead band; running: above the run line, 0.8 of the height.
    const bool run = Held(KeyCode::LeftShift) && forward > 0.0f;
    Vector2 offset{right * 0.3f * size.x, run ? 0.9f * size.y : forward * 0.3f * size.y};
    // The finger lands inside the stick, then slides out to the run zone.
    if (!_fingers[kStickFinger].down) offset.y = std::fmin(offset.y, 0.3f * size.y);
    Place(kStickFinger, true,
          {centre.x + offset.x * placement.scale.x, centre.y + offset.y * placement.scale.y});
}

void AutoplayTouch::Look(Node* pad) {
    Finger& f = _fingers[kLookFinger];
    if (!pad) {
        Place(kLookFinger, false, {});
        _motion = {};
        return;
    }
    // Motion that waits while the finger is set down again is at most one frame's worth: the
    // bot's aim is closed-loop and sends again what is still missing.
    const float length = std::hypot(_motion.x, _motion.y);
    if (length > kMaxCarriedMotion) _motion = _motion * (kMaxCarriedMotion / length);
    Vector2 motion = _motion;
    const bool moving = motion.x != 0.0f || motion.y != 0.0f;
    if (!moving) {
        if (f.down && ++_lookIdleFrames > kLookRestFrames) Place(kLookFinger, false, {});
        return;
    }
    _lookIdleFrames = 0;
    if (!f.down) {
        // A free spot of the pad: its left part, above the buttons of the lower right.
        const Rect r = PlacementOf(pad).ScreenRect();
        const Vector2 spots[] = {{r.x + 0.3f * r.width, r.y + 0.62f * r.height},
                                 {r.x + 0.3f * r.width, r.y + 0.5f * r.height},
                                 {r.x + 0.5f * r.width, r.y + 0.75f * r.height}};
        _lookStart = spots[0];
        if (UiService* ui = UiService::Current()) {
            for (const Vector2& s : spots) {
                if (ui->Raycast(s) == pad) {
                    _lookStart = s;
                    break;
                }
            }
        }
        Place(kLookFinger, true, _lookStart);
        return;  // the motion waits for the drag of the next frame
    }
    // The pad hands out a drag equal to the last one as no motion: never send the same twice.
    if (motion.x == _lastMotion.x && motion.y == _lastMotion.y) motion.x += motion.x >= 0.0f ? 0.5f : -0.5f;
    const Vector2 to{f.position.x + motion.x, f.position.y + motion.y};
    if (std::hypot(to.x - _lookStart.x, to.y - _lookStart.y) > kLookReach) {
        Place(kLookFinger, false, {});  // set down again near the start; the motion waits
        return;
    }
    Place(kLookFinger, true, to);
    _lastMotion = motion;
    _motion = {};
}

void AutoplayTouch::Flush() {
    Node* root = World::Current().FindNode(kControlsPath);
    _root = root;
    auto pressed = [&](KeyCode k) { return Held(k) || _tapped[static_cast<std::size_t>(k)]; };
    if (!root) {
        // The menus: the left button is a finger where the pointer is.
        for (auto& [id, f] : _fingers)
            if (id != kPointerFinger && f.down) Place(id, false, {});
        Place(kPointerFinger, pressed(KeyCode::Mouse0), _pointer);
        _motion = {};
        _tapped.reset();
        return;
    }
    Place(kPointerFinger, false, {});
    Node* stick = Control("Joystick");
    Stick(stick);
    const bool inCar = stick == nullptr;
    HoldButton("Throttle", inCar && Held(KeyCode::W));
    HoldButton("Reverse", inCar && Held(KeyCode::S));
    HoldButton("Left", inCar && Held(KeyCode::A));
    HoldButton("Right", inCar && Held(KeyCode::D));
    Look(Control("LookPad"));
    HoldButton("Fire", pressed(KeyCode::Mouse0));
    HoldButton("Reload", pressed(KeyCode::R));
    HoldButton("Jump", pressed(KeyCode::Space));
    HoldButton("Crouch", pressed(KeyCode::C));
    HoldButton("Grenade", pressed(KeyCode::G));
    HoldButton("Use", pressed(KeyCode::F));
    HoldButton("Brake", pressed(KeyCode::B));
    HoldButton("Pause", pressed(KeyCode::Escape));
    bool weapon = false;
    for (int k = static_cast<int>(KeyCode::Alpha1); k <= static_cast<int>(KeyCode::Alpha9); ++k)
        weapon = weapon || _tapped[static_cast<std::size_t>(k)];
    HoldButton("Weapon", weapon);
    // Touch toggles the scope: each edge of the right button is one tap, a lift between taps.
    const int scopeFinger =
        _buttonFingers.try_emplace("Scope", kPointerFinger + 1 + static_cast<int>(_buttonFingers.size()))
            .first->second;
    if (_fingers[scopeFinger].down) {
        HoldButton("Scope", false);
    } else if (_scopeTap) {
        HoldButton("Scope", true);
        _scopeTap = false;
    }
    _tapped.reset();
}

}  // namespace Engine
