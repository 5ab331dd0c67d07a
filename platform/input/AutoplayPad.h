#pragma once

#include <bitset>
#include <cstddef>

#include "platform/core/Vector.h"
#include "platform/input/Input.h"

namespace Engine {

/// Turns the autoplay bot's keyboard and mouse into a game pad, so a bot run with a pad plugged
/// in plays through the sticks, triggers and buttons as a person's thumbs would. It takes the
/// bot's device events as they come and, once per frame, queues the pad events on the input
/// service:
/// - W, A, S, D push the left stick fully that way (LeftShift clicks it in to run); in a car the
///   same stick steers and drives;
/// - mouse motion tilts the right stick just so far that the view turns by the degrees the bot
///   meant (through the game's dead zone and response curve), at most fully;
/// - the left button holds the right trigger (fire), the right button the left trigger (scope),
///   R holds X (reload), Space A (jump), C and B hold B (crouch, brake), G the right shoulder
///   (grenade), F Y (use), Escape Start (pause).
/// While the cursor is free (menus, the pause panel, an ended level) the pad menus own the pad:
/// everything held is let go and the sticks are centred, so a held walk never moves the
/// selection. It keeps no clock or random source: a seeded, fixed-step run replays.
class AutoplayPad {
public:
    /// How the game turns the right stick into view turn (the player's pad options).
    struct Look {
        /// View turn per second at full tilt.
        float degreesPerSecond = 160.0f;
        float deadZone = 0.15f;
        float responseCurve = 2.0f;
    };

    /// `degreesPerPixel`: the view turn the bot means by one pixel of mouse motion.
    AutoplayPad(InputService& input, float degreesPerPixel, Look look)
        : _input(input), _degreesPerPixel(degreesPerPixel), _look(look) {}

    /// Takes one of the bot's device events instead of the input service.
    void Take(const InputEvent& event);
    /// Queues this frame's pad events.
    void Flush();

    /// The tilt (length 0..1, before the dead zone) that turns the view by `degrees` in a frame
    /// of `seconds`; the direction is the caller's.
    static float TiltFor(float degrees, float seconds, const Look& look);

private:
    bool Held(KeyCode key) const { return _held[static_cast<std::size_t>(key)]; }
    void SetButton(PadButton button, bool down);
    void SetAxis(PadAxis axis, float value);

    InputService& _input;
    float _degreesPerPixel;
    Look _look;
    std::bitset<static_cast<std::size_t>(KeyCode::Count)> _held;
    std::bitset<static_cast<std::size_t>(KeyCode::Count)> _tapped;  // went down since the last flush
    std::bitset<static_cast<std::size_t>(PadButton::Count)> _buttons;
    float _axes[static_cast<std::size_t>(PadAxis::Count)] = {};
    Vector2 _motion;
};

}  // namespace Engine
