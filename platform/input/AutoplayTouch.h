#pragma once

#include <bitset>
#include <map>
#include <optional>
#include <string>

#include "platform/core/Vector.h"
#include "platform/input/Input.h"

namespace Engine {

class Node;

/// Turns the autoplay bot's keyboard and mouse into fingers on the touch controls, so a bot run
/// under touch goes through the on-screen controls as a person's thumbs would. It takes the
/// bot's device events as they come and, once per frame, queues the finger events on the input
/// service:
/// - W, A, S, D (and LeftShift to run) hold a finger on the stick at the offset they point to;
///   while the car controls are up they hold the throttle, reverse, left and right buttons;
/// - mouse motion drags a finger over the look pad (lifted and set down again near its start
///   when it has wandered, and after a short rest);
/// - the left button holds the fire button, the right button taps the scope button on both
///   edges (touch toggles the scope), keys 1 to 9 tap the weapon button, and the action keys hold
///   their buttons (R reload, Space jump, C crouch, G grenade, F use, B brake, Escape pause);
/// - without touch controls on screen (the menus), the left button taps a finger where the
///   pointer is.
/// Controls are found by name below the node named "TouchControls" (active ones only) and
/// placed by their UI rectangles. It keeps no clock or random source: a seeded run replays.
class AutoplayTouch {
public:
    explicit AutoplayTouch(InputService& input) : _input(input) {}

    /// Takes one of the bot's device events instead of the input service.
    void Take(const InputEvent& event);
    /// Queues this frame's finger events.
    void Flush();

    /// Finger ids in use: the stick, the look pad, then one per button.
    static constexpr int kStickFinger = 0;
    static constexpr int kLookFinger = 1;
    static constexpr int kPointerFinger = 2;

private:
    struct Finger {
        bool down = false;
        Vector2 position;
    };
    bool Held(KeyCode key) const { return _held[static_cast<std::size_t>(key)]; }
    Node* Control(const char* name) const;
    /// Holds (or lifts) a finger on a named control's centre.
    void HoldButton(const char* name, bool held);
    /// A finger lifted this frame on every button no key holds any more.
    void Stick(Node* stick);
    void Look(Node* pad);
    /// Puts, moves or lifts a finger; one change per finger per frame.
    void Place(int id, bool down, Vector2 at);

    InputService& _input;
    std::bitset<static_cast<std::size_t>(KeyCode::Count)> _held;
    std::bitset<static_cast<std::size_t>(KeyCode::Count)> _tapped;  // went down since the last flush
    Vector2 _motion;
    Vector2 _lastMotion;
    Vector2 _pointer;
    Node* _root = nullptr;
    std::map<int, Finger> _fingers;
    std::map<std::string, int> _buttonFingers;
    Vector2 _lookStart;
    int _lookIdleFrames = 0;
    bool _scopeTap = false;
};

}  // namespace Engine
