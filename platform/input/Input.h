#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vector.h"
#include "platform/core/World.h"
#include "platform/input/Pad.h"

namespace Engine {

/// Every key (and mouse button) the engine knows. Names as printed: "Space", "LeftShift",
/// "Alpha1", "A", "UpArrow", "Mouse0" ... (see KeyName / KeyFromName).
enum class KeyCode : int {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    Semicolon,
    Quote,
    LeftBracket,
    RightBracket,
    Backslash,
    BackQuote,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadEnter,
    KeypadPlus,
    KeypadMinus,
    /// Mouse buttons share the key table: Mouse0 left, Mouse1 right, Mouse2 middle.
    Mouse0,
    Mouse1,
    Mouse2,
    Count
};

/// The printed name of a key ("" for None / out of range).
std::string_view KeyName(KeyCode key);
/// The key of a printed name (exact, case-sensitive as printed); KeyCode::None when unknown.
KeyCode KeyFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen this frame. Positions in pixels, origin at the lower left;
/// `deltaPosition` is the motion since the previous frame (zero in the Began frame).
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

/// One device event, from SDL, a replay file, or code. Positions are engine screen pixels
/// (origin lower left); mouse motion is in pixels with y up positive.
struct InputEvent {
    enum class Type {
        KeyDown,        ///< `key` went down (repeats of a held key are ignored)
        KeyUp,          ///< `key` came up
        MouseMove,      ///< motion `delta`; the pointer moves by it, or to `position` if `hasPosition`
        MousePosition,  ///< the pointer is at `position` (no motion counted: warps, window entry)
        MouseWheel,     ///< `wheel` notches, positive away from the user
        TouchBegan,     ///< finger `fingerId` touched at `position`
        TouchMoved,     ///< finger `fingerId` moved to `position`
        TouchEnded,     ///< finger `fingerId` lifted at `position`
        TouchCanceled,  ///< finger `fingerId` was taken away by the system
        ReleaseAll,     ///< focus lost: every held key, button and finger is released, pads centred
        PadButtonDown,  ///< pad button `padButton` went down (a trigger button: its axis to 1)
        PadButtonUp,    ///< pad button `padButton` came up (a trigger button: its axis to 0)
        PadAxisMotion,  ///< pad axis `padAxis` is now at `value` (clamped to the axis's range)
    };
    Type type = Type::KeyDown;
    KeyCode key = KeyCode::None;
    Vector2 position;
    Vector2 delta;
    bool hasPosition = false;
    float wheel = 0.0f;
    int fingerId = 0;
    PadButton padButton = PadButton::A;
    PadAxis padAxis = PadAxis::LeftX;
    float value = 0.0f;

    static InputEvent KeyDown(KeyCode key);
    static InputEvent KeyUp(KeyCode key);
    /// Button 0 left, 1 right, 2 middle (as KeyDown(Mouse0 + button)).
    static InputEvent MouseDown(int button);
    static InputEvent MouseUp(int button);
    static InputEvent MouseMove(Vector2 delta);
    static InputEvent MouseMoveTo(Vector2 delta, Vector2 position);
    static InputEvent MousePositionAt(Vector2 position);
    static InputEvent Wheel(float notches);
    static InputEvent TouchAt(Type type, int fingerId, Vector2 position);
    static InputEvent ReleaseAllInput();
    static InputEvent PadDown(PadButton button);
    static InputEvent PadUp(PadButton button);
    static InputEvent PadAxisAt(PadAxis axis, float value);

    bool operator==(const InputEvent&) const = default;
};

/// The device state of one frame: what every backend fills and what Input reads.
/// Mouse buttons are the keys Mouse0..Mouse2.
class ReplayReader;

class InputState {
public:
    /// Starts a new frame: clears pressed/released-this-frame, mouse motion and wheel, drops
    /// touches that ended last frame and makes the remaining ones Stationary.
    void BeginFrame();
    /// Applies one event to this frame's state. Returns false when the event must wait for the
    /// next frame: a key, button or finger changes at most once per frame, so a tap shorter
    /// than a frame is seen pressed in one frame and released in the next.
    bool Apply(const InputEvent& event);

    bool Held(KeyCode key) const;
    bool Down(KeyCode key) const;
    bool Up(KeyCode key) const;
    Vector2 MousePosition() const { return _mousePosition; }
    Vector2 MouseDelta() const { return _mouseDelta; }
    float Wheel() const { return _wheel; }
    const std::vector<Touch>& Touches() const { return _touches; }
    /// True once any touch event was applied.
    bool touchSeen = false;
    /// Pad buttons as keys are: held, went down this frame, came up this frame.
    bool PadHeld(PadButton button) const;
    bool PadDown(PadButton button) const;
    bool PadUp(PadButton button) const;
    /// Pad axis value (sticks -1..1, triggers 0..1), as the pad reports it: no dead zone.
    float PadAxisValue(PadAxis axis) const;

private:
    static constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
    std::bitset<kKeys> _held;
    std::bitset<kKeys> _down;
    std::bitset<kKeys> _up;
    Vector2 _mousePosition;
    Vector2 _mouseDelta;
    float _wheel = 0.0f;
    std::vector<Touch> _touches;
    static constexpr std::size_t kPadButtons = static_cast<std::size_t>(PadButton::Count);
    static constexpr std::size_t kPadAxes = static_cast<std::size_t>(PadAxis::Count);
    bool ApplyPadButton(PadButton button, bool press);
    bool ApplyPadAxis(PadAxis axis, float value);
    std::bitset<kPadButtons> _padHeld;
    std::bitset<kPadButtons> _padDown;
    std::bitset<kPadButtons> _padUp;
    std::bitset<kPadAxes> _padAxisWaits;  // an event of this axis waits for the next frame
    std::array<float, kPadAxes> _padAxes{};
};

/// Turns the device events received since the last frame into this frame's InputState, and
/// updates the named axes. Add it before every service that reads input (UI). Main thread only.
/// Sources: SDL (Engine::FeedSdlEvent), a replay file, and code (Inject); all the same to readers.
/// Once a replay starts, SDL device events are ignored (until StopReplay); injected events apply.
class InputService : public EngineService {
public:
    InputService();
    ~InputService() override;

    /// The input service of the current world, or nullptr.
    static InputService* Current();

    /// Queues a device event; it takes effect at the next BeginFrame.
    void Inject(const InputEvent& event);
    /// Queues an event from the person's devices (SDL); dropped once a replay started.
    void FeedDeviceEvent(const InputEvent& event);

    /// Plays a replay file (docs/replay-format.md): its frame 1 is the next frame begun. The file
    /// is read as a stream while it plays. False (and one error line) when it cannot be opened, is
    /// not a regular file or is too large; bad lines are reported as they are reached, and skipped.
    bool StartReplay(const std::string& path);
    /// Same, from text in memory; `sourceName` names it in error lines.
    bool StartReplayFromText(std::string_view text, const std::string& sourceName);
    /// True while replay events remain to be applied.
    bool ReplayActive() const { return _replayActive; }
    /// True once every event of the replay was applied. The devices stay ignored until StopReplay.
    bool ReplayFinished() const { return _replayStarted && !_replayActive; }
    /// Drops what is left of the replay and gives input back to the devices.
    void StopReplay();

    /// Writes every event applied from the next frame on into `path` in the replay format.
    /// False (and one error line) when the file cannot be opened.
    bool StartRecording(const std::string& path);
    /// Flushes and closes the recording (also done by the destructor).
    void StopRecording();
    bool Recording() const { return _record != nullptr; }

    const InputState& State() const { return _state; }
    /// Smoothed axis value; 0 and one error line (once per name) for an unknown axis.
    float GetAxis(std::string_view name) const;
    /// Unsmoothed axis value: -1, 0, 1 for key axes; mouse axes are unsmoothed anyway.
    float GetAxisRaw(std::string_view name) const;

    /// Device facts (the SDL feed sets touchSupported on the first finger; headless: mouse, no touch).
    bool touchSupported = false;
    bool mousePresent = true;
    /// Game pads connected now (the SDL feed counts them as they are plugged in and out).
    int padCount = 0;
    /// Radial dead zone of the left stick where it feeds "Horizontal" and "Vertical" (0..1).
    float padMoveDeadZone = 0.15f;

    /// Start of the frame: applies the events that waited, the replay's events of this frame,
    /// then the queued device and code events, records them, and moves the key axes on the
    /// unscaled frame time (clamped to the maximum delta time, so a paused game's menus still
    /// read the axes and a fixed frame time replays them exactly).
    void BeginFrame() override;

    /// Key axes move toward their target at this rate (units per second) and fall back to 0 at
    /// the gravity rate; mouse axes are pixels of motion times kMouseAxisScale.
    static constexpr float kAxisSensitivity = 3.0f;
    static constexpr float kAxisGravity = 3.0f;
    static constexpr float kMouseAxisScale = 0.1f;

    /// The keys behind "Horizontal" or "Vertical" (default D/RightArrow, A/LeftArrow and
    /// W/UpArrow, S/DownArrow); KeyCode::None leaves a place empty. The axis keeps its value.
    /// False for another axis name.
    bool SetAxisKeys(std::string_view axis, KeyCode positive, KeyCode altPositive, KeyCode negative,
                     KeyCode altNegative);

private:
    struct KeyAxis {
        KeyCode positive, altPositive, negative, altNegative;
        float value = 0.0f;
    };
    Vector2 MoveStick() const;
    float AxisTarget(const KeyAxis& axis, float stick) const;
    void UpdateKeyAxis(KeyAxis& axis, float stick, float dt);
    void RecordEvent(const InputEvent& event);
    void BeginReplay(std::unique_ptr<ReplayReader> reader, const std::string& sourceName);

    InputState _state;
    std::vector<InputEvent> _queued;        // injected and device events for the next frame
    std::vector<InputEvent> _deferred;      // events that wait one more frame
    std::unique_ptr<ReplayReader> _replay;  // streams the replay's lines as frames reach them
    std::int64_t _frame = 0;                // BeginFrame calls of this service
    std::int64_t _replayBase = 0;
    bool _replayActive = false;
    bool _replayStarted = false;
    std::unique_ptr<std::ofstream> _record;
    std::string _recordPath;
    std::int64_t _recordBase = 0;
    KeyAxis _horizontal{KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow};
    KeyAxis _vertical{KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow};
    mutable std::vector<std::string> _reportedAxes;
};

/// What gameplay reads: the keyboard, mouse, axes and touches of this frame, from the current
/// world's InputService (all false/zero when it has none). Stable for the whole frame.
class Input {
public:
    /// Held this frame. Key names as printed ("Space", "LeftShift", "Alpha1", "R", "Mouse0");
    /// an unknown name logs one error line (once per name) and reads false.
    static bool GetKey(std::string_view keyName);
    /// Went down this frame (true in exactly one frame per press).
    static bool GetKeyDown(std::string_view keyName);
    /// Came up this frame.
    static bool GetKeyUp(std::string_view keyName);
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    /// Button 0 left, 1 right, 2 middle; others read false.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    /// "Horizontal", "Vertical" (smoothed keys, or the pad's left stick past its dead zone while
    /// no movement key is held), "Mouse X", "Mouse Y" (motion × 0.1, y up),
    /// "Mouse ScrollWheel" (notches × 0.1).
    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName);
    /// Pointer position in pixels, origin at the lower left.
    static Vector2 MousePosition();
    /// Mouse motion of this frame in pixels, y up.
    static Vector2 MouseDelta();
    static int TouchCount();
    /// Touch i of this frame (0 <= i < TouchCount()); a default Touch when out of range.
    static Touch GetTouch(int index);
    static bool TouchSupported();
    static bool MousePresent();

    /// Held this frame, on any connected pad. LeftTrigger/RightTrigger: pulled past half way.
    static bool GetPadButton(PadButton button);
    /// Went down this frame (true in exactly one frame per press).
    static bool GetPadButtonDown(PadButton button);
    /// Came up this frame.
    static bool GetPadButtonUp(PadButton button);
    /// By printed name ("Pad:A"); an unknown name logs one error line (once per name), reads false.
    static bool GetPadButton(std::string_view buttonName);
    static bool GetPadButtonDown(std::string_view buttonName);
    static bool GetPadButtonUp(std::string_view buttonName);
    /// Raw axis value: sticks -1..1 (right and up positive), triggers 0..1. No dead zone: gameplay
    /// applies its own (ApplyRadialDeadZone).
    static float GetPadAxis(PadAxis axis);
    /// By printed name ("Pad:LeftX"); an unknown name logs one error line (once per name), reads 0.
    static float GetPadAxis(std::string_view axisName);
    /// Number of pads connected now (0 headless and in replays unless code says otherwise).
    static int PadCount();
};

}  // namespace Engine
