/*
 * Collects key presses, releases and mouse motion through Take, and Flush turns what has gathered
 * into pad events for the input service. SetButton and SetAxis remember what was last sent, so a
 * steady hold or tilt queues nothing new. Flush therefore has to run after the frame's Take calls,
 * and it clears the taps and the motion for the next round.
 */
#include "platform/input/AutoplayPad.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/render/Cursor.h"

namespace Engine {

void AutoplayPad::Take(const InputEvent& event) {
    using T = InputEvent::Type;
    const auto key = static_cast<std::size_t>(event.key);
    switch (event.type) {
        case T::KeyDown:
            _held[key] = true;
            // Stays set through a KeyUp, so a key pressed and released between two flushes still
            // holds its button for one flush.
            _tapped[key] = true;
            break;
        case T::KeyUp:
            _held[key] = false;
            break;
        case T::MouseMove:
            _motion = _motion + event.delta;
            break;
        default:
            break;
    }
}

float AutoplayPad::TiltFor(float degrees, float seconds, const Look& look) {
    const float full = look.degreesPerSecond * seconds;
    if (!(degrees > 0.0f) || !(full > 0.0f)) return 0.0f;
    const float out = std::min(degrees / full, 1.0f);
    const float live = std::pow(out, 1.0f / std::max(look.responseCurve, 1.0f));
    const float dz = std::clamp(look.deadZone, 0.0f, 0.99f);
    return std::min(dz + live * (1.0f - dz), 1.0f);
}

void AutoplayPad::SetButton(PadButton button, bool down) {
    const auto i = static_cast<std::size_t>(button);
    if (_buttons[i] == down) return;
    _buttons[i] = down;
    _input.Inject(down ? InputEvent::PadDown(button) : InputEvent::PadUp(button));
}

void AutoplayPad::SetAxis(PadAxis axis, float value) {
    float& now = _axes[static_cast<std::size_t>(axis)];
    if (now == value) return;
    now = value;
    _input.Inject(InputEvent::PadAxisAt(axis, value));
}

void AutoplayPad::Flush() {
    auto pressed = [&](KeyCode k) { return Held(k) || _tapped[static_cast<std::size_t>(k)]; };
    // The pad menus read the d-pad, the left stick, A and B while the cursor is free.
    const bool playing = Cursor::LockState() == CursorLockMode::Locked;
    // Passing false while the cursor is free makes SetButton send releases for buttons still down.
    auto hold = [&](PadButton button, bool down) { SetButton(button, playing && down); };

    const float right = (Held(KeyCode::D) ? 1.0f : 0.0f) - (Held(KeyCode::A) ? 1.0f : 0.0f);
    const float forward = (Held(KeyCode::W) ? 1.0f : 0.0f) - (Held(KeyCode::S) ? 1.0f : 0.0f);
    SetAxis(PadAxis::LeftX, playing ? right : 0.0f);
    SetAxis(PadAxis::LeftY, playing ? forward : 0.0f);
    hold(PadButton::LeftStick, Held(KeyCode::LeftShift));

    Vector2 look;
    const Vector2 degrees = _motion * _degreesPerPixel;
    const float length = std::hypot(degrees.x, degrees.y);
    // Dividing by length keeps the direction of the motion; the check before it prevents a
    // division by zero.
    if (playing && length > 0.0f) look = degrees * (TiltFor(length, Time::DeltaTime(), _look) / length);
    SetAxis(PadAxis::RightX, look.x);
    SetAxis(PadAxis::RightY, look.y);
    // Dropped even when unused, so motion made in a menu does not turn the view later.
    _motion = {};

    hold(PadButton::RightTrigger, pressed(KeyCode::Mouse0));
    hold(PadButton::LeftTrigger, pressed(KeyCode::Mouse1));
    hold(PadButton::X, pressed(KeyCode::R));
    hold(PadButton::A, pressed(KeyCode::Space));
    hold(PadButton::B, pressed(KeyCode::C) || pressed(KeyCode::B));
    hold(PadButton::RightShoulder, pressed(KeyCode::G));
    hold(PadButton::Y, pressed(KeyCode::F));
    hold(PadButton::Start, pressed(KeyCode::Escape));
    _tapped.reset();
}

}  // namespace Engine
