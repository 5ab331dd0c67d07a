#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/core/World.h"
#include "platform/input/Pad.h"

namespace Engine {
class InputService;
class Node;
}  // namespace Engine

namespace Harnvik {

/// The autoplay bot's way through the screens around the levels, as a person clicks them: it
/// closes a full-screen ad, leaves an ended level by "Main menu", picks the highest open level
/// button, and presses "Play" (the home panel's, then the weapon preview's, starting the level
/// with the weapon shown). It reads only the UI (buttons, their labels and rectangles) and
/// queues mouse events on the input service after each frame, like the level bot; so a seeded,
/// fixed-step run replays exactly.
class MenuAutoplay : public Engine::EngineService {
public:
    /// With `touch` it taps with a finger instead of clicking the mouse (the --touch game); with
    /// `pad` it walks the selection to the button with the d-pad and presses A (the --pad game).
    explicit MenuAutoplay(Engine::InputService& input, bool touch = false, bool pad = false);

    void EndFrame() override;

    /// Clicks done so far (diagnostics).
    int Clicks() const { return _clicks; }
    /// Label or node name of the last button clicked.
    const std::string& LastClicked() const { return _lastClicked; }

private:
    Engine::Node* PickButton() const;
    void Click(Engine::Node& button);
    /// One d-pad step toward the button, or A once it is selected.
    void PadStep(Engine::Node& button);

    /// Presses or lets go of the mouse button, or the tapping finger under touch.
    void Press(bool down, Engine::Vector2 at = {});

    Engine::InputService& _input;
    bool _touch = false;
    bool _pad = false;
    Engine::PadButton _padHeld = Engine::PadButton::Count;  // let go in the next frame
    Engine::Vector2 _pressedAt;
    std::int64_t _frame = 0;
    std::int64_t _nextAction = 0;
    std::int64_t _mainMenuSeen = -1;
    std::string _scene;
    bool _buttonDown = false;
    int _clicks = 0;
    std::string _lastClicked;
};

}  // namespace Harnvik
