/*
 * Queues input events and applies them once per frame to an InputState, which the static Input
 * queries then read. Inject and FeedDeviceEvent only append to the queue; InputService::BeginFrame
 * clears the last frame's edges, applies the waiting, replayed and queued events in that order,
 * and then moves the smoothed axes. An event that the state refuses is kept and tried again next
 * frame, so quick changes are spread over frames instead of lost. Queries made without a current
 * service return false, zero or an empty value.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/ReplayReader.h"

namespace Engine {

namespace {

// The position in this table is the numeric value of the KeyCode, so the order must match the
// enum. An entry out of place would shift the names after it, both in KeyName and in KeyFromName.
constexpr std::array<std::string_view, static_cast<std::size_t>(KeyCode::Count)> kKeyNames = {
    "",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "Alpha0",
    "Alpha1",
    "Alpha2",
    "Alpha3",
    "Alpha4",
    "Alpha5",
    "Alpha6",
    "Alpha7",
    "Alpha8",
    "Alpha9",
    "Space",
    "Return",
    "Escape",
    "Tab",
    "Backspace",
    "Delete",
    "Insert",
    "Home",
    "End",
    "PageUp",
    "PageDown",
    "LeftShift",
    "RightShift",
    "LeftControl",
    "RightControl",
    "LeftAlt",
    "RightAlt",
    "UpArrow",
    "DownArrow",
    "LeftArrow",
    "RightArrow",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "Minus",
    "Equals",
    "Comma",
    "Period",
    "Slash",
    "Semicolon",
    "Quote",
    "LeftBracket",
    "RightBracket",
    "Backslash",
    "BackQuote",
    "Keypad0",
    "Keypad1",
    "Keypad2",
    "Keypad3",
    "Keypad4",
    "Keypad5",
    "Keypad6",
    "Keypad7",
    "Keypad8",
    "Keypad9",
    "KeypadEnter",
    "KeypadPlus",
    "KeypadMinus",
    "Mouse0",
    "Mouse1",
    "Mouse2",
};

std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }

// Guards the array and bitset lookups: None and Count are both rejected, so a key that passes can
// be used as an index.
bool ValidKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }

// Relies on Mouse0, Mouse1 and Mouse2 being consecutive in KeyCode. Other button numbers give
// None, which Apply ignores and the key queries answer with false.
KeyCode MouseKey(int button) {
    if (button < 0 || button > 2) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

// Lands exactly on the target instead of overshooting: from 0.9 towards 1 with a step of 0.25 the
// result is 1, while from 0.5 it is 0.75.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Unknown names are a content or code mistake: say so once per name, not every frame.
void ReportUnknownOnce(std::vector<std::string>& reported, std::string_view what, std::string_view name) {
    if (std::find(reported.begin(), reported.end(), name) != reported.end()) return;
    reported.emplace_back(name);
    Log::Error("Input: unknown " + std::string(what) + " \"" + std::string(name) + "\"");
}

// A function-local static, so the names already reported are remembered for the life of the
// process, across worlds and services.
std::vector<std::string>& ReportedKeys() {
    static std::vector<std::string> reported;
    return reported;
}

KeyCode KeyOrReport(std::string_view name) {
    const KeyCode key = KeyFromName(name);
    if (key == KeyCode::None) ReportUnknownOnce(ReportedKeys(), "key name", name);
    return key;
}

}  // namespace

std::string_view KeyName(KeyCode key) { return ValidKey(key) ? kKeyNames[Index(key)] : std::string_view{}; }

// Exact, case-sensitive match by a linear walk that skips entry 0. Unknown names give None.
KeyCode KeyFromName(std::string_view name) {
    if (name.empty()) return KeyCode::None;
    for (std::size_t i = 1; i < kKeyNames.size(); ++i)
        if (kKeyNames[i] == name) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

// ---------------------------------------------------------------------------------------------
// InputEvent

InputEvent InputEvent::KeyDown(KeyCode key) {
    InputEvent e;
    e.type = Type::KeyDown;
    e.key = key;
    return e;
}
InputEvent InputEvent::KeyUp(KeyCode key) {
    InputEvent e;
    e.type = Type::KeyUp;
    e.key = key;
    return e;
}
// Mouse buttons travel as ordinary key events, so they follow the same rule of one transition per
// frame as the keyboard.
InputEvent InputEvent::MouseDown(int button) { return KeyDown(MouseKey(button)); }
InputEvent InputEvent::MouseUp(int button) { return KeyUp(MouseKey(button)); }
InputEvent InputEvent::MouseMove(Vector2 delta) {
    InputEvent e;
    e.type = Type::MouseMove;
    e.delta = delta;
    return e;
}
// Setting hasPosition makes Apply take the given position as it is; a plain MouseMove adds its
// delta to the last known position instead.
InputEvent InputEvent::MouseMoveTo(Vector2 delta, Vector2 position) {
    InputEvent e = MouseMove(delta);
    e.position = position;
    e.hasPosition = true;
    return e;
}
InputEvent InputEvent::MousePositionAt(Vector2 position) {
    InputEvent e;
    e.type = Type::MousePosition;
    e.position = position;
    e.hasPosition = true;
    return e;
}
InputEvent InputEvent::Wheel(float notches) {
    InputEvent e;
    e.type = Type::MouseWheel;
    e.wheel = notches;
    return e;
}
InputEvent InputEvent::TouchAt(Type type, int fingerId, Vector2 position) {
    InputEvent e;
    e.type = type;
    e.fingerId = fingerId;
    e.position = position;
    e.hasPosition = true;
    return e;
}
InputEvent InputEvent::ReleaseAllInput() {
    InputEvent e;
    e.type = Type::ReleaseAll;
    return e;
}
InputEvent InputEvent::PadDown(PadButton button) {
    InputEvent e;
    e.type = Type::PadButtonDown;
    e.padButton = button;
    return e;
}
InputEvent InputEvent::PadUp(PadButton button) {
    InputEvent e = PadDown(button);
    e.type = Type::PadButtonUp;
    return e;
}
InputEvent InputEvent::PadAxisAt(PadAxis axis, float value) {
    InputEvent e;
    e.type = Type::PadAxisMotion;
    e.padAxis = axis;
    e.value = value;
    return e;
}

// ---------------------------------------------------------------------------------------------
// InputState

void InputState::BeginFrame() {
    // Edges last one frame while the held sets carry over. Clearing them must come before the
    // frame's events, because Apply refuses a second change of a key whose edge is still set.
    _down.reset();
    _up.reset();
    _mouseDelta = {};
    _wheel = 0.0f;
    // A lifted touch stays in the list for the frame in which it ended, so that callers can see
    // the Ended or Canceled phase, and is dropped here at the start of the next.
    std::erase_if(_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // A finger that sends nothing this frame reads as Stationary with no movement; TouchMoved
    // events then build the delta up again from zero.
    for (Touch& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    _padDown.reset();
    _padUp.reset();
    // Lifts the block on waiting axes, so the events deferred last frame get their turn.
    _padAxisWaits.reset();
}

// As in Apply, true means the event is done with, even if it was ignored, and false means try
// again next frame. A trigger sent as a button becomes a full or zero pull, so its axis and its
// button stay in step.
bool InputState::ApplyPadButton(PadButton button, bool press) {
    if (IsTrigger(button)) return ApplyPadAxis(TriggerAxisOf(button), press ? 1.0f : 0.0f);
    const auto b = static_cast<std::size_t>(button);
    if (b >= kPadButtons) return true;
    if (_padDown[b] || _padUp[b]) return false;  // one transition per frame, as keys
    if (press == _padHeld[b]) return true;
    _padHeld[b] = press;
    (press ? _padDown : _padUp)[b] = true;
    return true;
}

bool InputState::ApplyPadAxis(PadAxis axis, float value) {
    const auto a = static_cast<std::size_t>(axis);
    // Unknown axes and NaN count as handled and leave the state unchanged; returning false would
    // defer them again each frame.
    if (a >= kPadAxes || std::isnan(value)) return true;
    // Once one event of an axis waits, the later ones of this frame wait behind it, so the
    // value the next frame ends on is the last one the pad sent.
    if (_padAxisWaits[a]) return false;
    const float v = IsTrigger(axis) ? std::clamp(value, 0.0f, 1.0f) : std::clamp(value, -1.0f, 1.0f);
    if (IsTrigger(axis)) {
        // The trigger's button follows its pull, with the same one-change-per-frame rule.
        const auto b = static_cast<std::size_t>(axis == PadAxis::LeftTrigger ? PadButton::LeftTrigger
                                                                             : PadButton::RightTrigger);
        // The threshold depends on the current state: a held trigger stays held down to
        // kTriggerRelease, a free one must reach kTriggerPress. With the release point below the
        // press point, a pull wavering between them does not flicker the button.
        const bool held = _padHeld[b] ? v >= kTriggerRelease : v >= kTriggerPress;
        if (held != _padHeld[b]) {
            // If a pull presses the button and a let-go follows in the same frame, the let-go
            // waits here and the axis keeps the pull's value. The press is then visible for one
            // frame.
            if (_padDown[b] || _padUp[b]) {
                _padAxisWaits[a] = true;
                return false;
            }
            _padHeld[b] = held;
            (held ? _padDown : _padUp)[b] = true;
        }
    }
    _padAxes[a] = v;
    return true;
}

// Returns true when the event is finished with, which includes ignored ones, and false when it
// must wait for the next frame. Returning false for an event that can never apply would keep it in
// the deferred list for good, which is why invalid keys and unknown fingers return true.
bool InputState::Apply(const InputEvent& event) {
    using Type = InputEvent::Type;
    switch (event.type) {
        case Type::KeyDown:
        case Type::KeyUp: {
            if (!ValidKey(event.key)) return true;
            const std::size_t k = Index(event.key);
            // One transition per key per frame, so a tap shorter than a frame is still seen
            // held for one frame and released in the next.
            if (_down[k] || _up[k]) return false;
            const bool press = event.type == Type::KeyDown;
            if (press == _held[k]) return true;  // key repeat, or a release of a key not held
            _held[k] = press;
            (press ? _down : _up)[k] = true;
            return true;
        }
        case Type::MouseMove:
            // Several moves in one frame add up, so MouseDelta is the whole motion of the frame.
            _mouseDelta.x += event.delta.x;
            _mouseDelta.y += event.delta.y;
            if (event.hasPosition)
                _mousePosition = event.position;
            else
                _mousePosition = {_mousePosition.x + event.delta.x, _mousePosition.y + event.delta.y};
            return true;
        case Type::MousePosition:
            _mousePosition = event.position;
            return true;
        case Type::MouseWheel:
            _wheel += event.wheel;
            return true;
        case Type::TouchBegan:
        case Type::TouchMoved:
        case Type::TouchEnded:
        case Type::TouchCanceled: {
            // Never cleared in this state's own methods, so after the first touch event
            // TouchSupported keeps answering true.
            touchSeen = true;
            auto it = std::find_if(_touches.begin(), _touches.end(),
                                   [&](const Touch& t) { return t.fingerId == event.fingerId; });
            if (it != _touches.end() && (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled))
                return false;  // that finger already lifted this frame: the new touch is next frame's
            if (event.type == Type::TouchBegan) {
                if (it == _touches.end()) {
                    _touches.push_back(Touch{event.fingerId, event.position, {}, TouchPhase::Began});
                    return true;
                }
                // A second "began" of a finger that is down counts as a move.
            } else if (it == _touches.end()) {
                return true;  // motion or lift of a finger we never saw go down
            }
            // A finger that goes down and lifts within one frame shows as Began now, and its lift
            // is applied next frame.
            if ((event.type == Type::TouchEnded || event.type == Type::TouchCanceled) &&
                it->phase == TouchPhase::Began)
                return false;  // show the Began frame first
            // Measured from the last stored position and summed, so a finger that moves from 10 to
            // 14 and then to 20 in one frame reports 10. The phase stays Began if the finger went
            // down this frame, even after it moved.
            it->deltaPosition.x += event.position.x - it->position.x;
            it->deltaPosition.y += event.position.y - it->position.y;
            it->position = event.position;
            if (event.type == Type::TouchEnded)
                it->phase = TouchPhase::Ended;
            else if (event.type == Type::TouchCanceled)
                it->phase = TouchPhase::Canceled;
            else if (it->phase != TouchPhase::Began)
                it->phase = TouchPhase::Moved;
            return true;
        }
        case Type::ReleaseAll:
            // Skips the one-transition rule, since everything must be let go at once. A key
            // pressed earlier in this frame therefore shows both its down and its up edge.
            for (std::size_t k = 0; k < kKeys; ++k)
                if (_held[k]) {
                    _held[k] = false;
                    _up[k] = true;
                }
            // Touches that already ended keep that phase; the others become Canceled, and the next
            // BeginFrame removes both kinds.
            for (Touch& t : _touches)
                if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
            for (std::size_t b = 0; b < kPadButtons; ++b)
                if (_padHeld[b]) {
                    _padHeld[b] = false;
                    _padUp[b] = true;
                }
            _padAxes.fill(0.0f);
            return true;
        case Type::PadButtonDown:
        case Type::PadButtonUp:
            return ApplyPadButton(event.padButton, event.type == Type::PadButtonDown);
        case Type::PadAxisMotion:
            return ApplyPadAxis(event.padAxis, event.value);
    }
    return true;
}

// An out-of-range button reads as false here and in the two queries below, so the Count that an
// unknown name yields needs no check by the caller.
bool InputState::PadHeld(PadButton button) const {
    const auto b = static_cast<std::size_t>(button);
    return b < kPadButtons && _padHeld[b];
}
bool InputState::PadDown(PadButton button) const {
    const auto b = static_cast<std::size_t>(button);
    return b < kPadButtons && _padDown[b];
}
bool InputState::PadUp(PadButton button) const {
    const auto b = static_cast<std::size_t>(button);
    return b < kPadButtons && _padUp[b];
}
float InputState::PadAxisValue(PadAxis axis) const {
    const auto a = static_cast<std::size_t>(axis);
    return a < kPadAxes ? _padAxes[a] : 0.0f;
}

bool InputState::Held(KeyCode key) const { return ValidKey(key) && _held[Index(key)]; }
bool InputState::Down(KeyCode key) const { return ValidKey(key) && _down[Index(key)]; }
bool InputState::Up(KeyCode key) const { return ValidKey(key) && _up[Index(key)]; }

// ---------------------------------------------------------------------------------------------
// InputService (replay and recording live in InputReplay.cpp)

InputService::InputService() = default;

InputService::~InputService() { StopRecording(); }

// Looked up afresh on each call, so the answer follows the current world. It can be null, and
// callers have to check.
InputService* InputService::Current() {
    World* world = World::CurrentOrNull();
    return world ? world->GetService<InputService>() : nullptr;
}

void InputService::Inject(const InputEvent& event) { _queued.push_back(event); }

// Real devices are ignored once a replay has started, while Inject still gets through. The test is
// on _replayStarted, which BeginFrame leaves set when the replay runs out, so the last replayed
// event does not hand control back to the devices.
void InputService::FeedDeviceEvent(const InputEvent& event) {
    if (_replayStarted) return;
    _queued.push_back(event);
}

void InputService::BeginFrame() {
    ++_frame;
    _state.BeginFrame();

    // Order of a frame: what waited from last frame, then the replay's events of this frame,
    // then events from the devices and code, each in arrival order.
    std::vector<InputEvent> incoming;
    // The swap also empties _deferred, which the loop below fills with the events refused this
    // frame.
    incoming.swap(_deferred);
    if (_replayActive) {
        // Replay entries are numbered from the frame stored in _replayBase. Comparing with <= also
        // takes entries whose frame has already passed, so none can block those behind it.
        const std::int64_t frame = _frame - _replayBase;
        const ReplayEntry* next = _replay->Peek();
        for (; next != nullptr && next->frame <= frame; next = _replay->Peek()) {
            incoming.push_back(next->event);
            _replay->Pop();
        }
        // The replay ends in the same frame that takes its last entry; the events already copied
        // to incoming are still applied below.
        if (next == nullptr) {
            _replay.reset();
            _replayActive = false;
            Log::Info("Input: replay finished at frame " + std::to_string(frame));
        }
    }
    incoming.insert(incoming.end(), _queued.begin(), _queued.end());
    _queued.clear();

    bool recorded = false;
    for (const InputEvent& e : incoming) {
        if (_state.Apply(e)) {
            // Recorded in the frame where it took effect, not the one where it arrived, so a
            // deferred event is written once, when it is finally accepted.
            RecordEvent(e);
            recorded = true;
        } else {
            // Order is kept: a press, release and press of one key in a single frame come out as
            // one transition in each of three frames.
            _deferred.push_back(e);
        }
    }
    // A recording keeps every frame up to a crash: flush the frames that had events.
    if (recorded && _record) _record->flush();

    // Axes move on the unscaled clock (they keep working in a paused menu), clamped like the
    // scaled clock so one long hitch does not count as a full second of holding a key.
    const float dt = std::min(Time::UnscaledDeltaTime(), Time::MaximumDeltaTime());
    const Vector2 stick = MoveStick();
    UpdateKeyAxis(_horizontal, stick.x, dt);
    UpdateKeyAxis(_vertical, stick.y, dt);
}

// Both axes pass through the dead zone as one vector, so whether the stick counts as pushed
// depends on its total tilt, not on each axis alone.
Vector2 InputService::MoveStick() const {
    return ApplyRadialDeadZone({_state.PadAxisValue(PadAxis::LeftX), _state.PadAxisValue(PadAxis::LeftY)},
                               padMoveDeadZone);
}

// Keys win over the stick. When opposite keys are held the target is 0, even if the stick is
// pushed; the stick counts only with none of the four keys down.
float InputService::AxisTarget(const KeyAxis& axis, float stick) const {
    const bool pos = _state.Held(axis.positive) || _state.Held(axis.altPositive);
    const bool neg = _state.Held(axis.negative) || _state.Held(axis.altNegative);
    if (!pos && !neg) return stick;
    return pos == neg ? 0.0f : (pos ? 1.0f : -1.0f);
}

// Glides the axis towards its target by at most rate * dt, at kAxisSensitivity while there is a
// target and at kAxisGravity while it returns to rest. At 0.6, pressing the negative key first
// drops the value to 0 and then heads for -1; releasing the keys lets it slide back without a
// jump.
void InputService::UpdateKeyAxis(KeyAxis& axis, float stick, float dt) {
    const bool pos = _state.Held(axis.positive) || _state.Held(axis.altPositive);
    const bool neg = _state.Held(axis.negative) || _state.Held(axis.altNegative);
    const float target = AxisTarget(axis, stick);
    // Snap: pressing against the current direction (or both ways at once) starts from rest;
    // so does a stick pushed across the centre.
    if ((pos && axis.value < 0.0f) || (neg && axis.value > 0.0f)) axis.value = 0.0f;
    // A stick target of -0.5 against a value of 0.3 gives a negative product and restarts from 0.
    // A centred stick gives 0, so the value glides home instead.
    if (!pos && !neg && target * axis.value < 0.0f) axis.value = 0.0f;
    const float rate = target != 0.0f ? kAxisSensitivity : kAxisGravity;
    axis.value = MoveTowards(axis.value, target, rate * dt);
}

// Accepts just the two key-driven axes; another name returns false and changes nothing. The
// current axis value is kept, and the new keys take effect at the next update or raw read.
bool InputService::SetAxisKeys(std::string_view axis, KeyCode positive, KeyCode altPositive, KeyCode negative,
                               KeyCode altNegative) {
    KeyAxis* keys = axis == "Horizontal" ? &_horizontal : axis == "Vertical" ? &_vertical : nullptr;
    if (!keys) return false;
    keys->positive = positive;
    keys->altPositive = altPositive;
    keys->negative = negative;
    keys->altNegative = altNegative;
    return true;
}

// Smoothing exists for the two movement axes alone. Other names, including unknown ones, fall
// through to the raw reading.
float InputService::GetAxis(std::string_view name) const {
    if (name == "Horizontal") return _horizontal.value;
    if (name == "Vertical") return _vertical.value;
    return GetAxisRaw(name);
}

// Movement axes are worked out from the current keys and stick, without the glide. Mouse axes are
// the frame's summed motion, so they are already per-frame amounts and not rates.
float InputService::GetAxisRaw(std::string_view name) const {
    if (name == "Horizontal") return AxisTarget(_horizontal, MoveStick().x);
    if (name == "Vertical") return AxisTarget(_vertical, MoveStick().y);
    if (name == "Mouse X") return _state.MouseDelta().x * kMouseAxisScale;
    if (name == "Mouse Y") return _state.MouseDelta().y * kMouseAxisScale;
    if (name == "Mouse ScrollWheel") return _state.Wheel() * kMouseAxisScale;
    // An unknown axis is logged once per service, since this list belongs to the instance, and
    // reads as 0.
    ReportUnknownOnce(_reportedAxes, "axis", name);
    return 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Input

namespace {
// The single null check behind the state queries: with no world or no input service they fall back
// to a neutral answer.
const InputState* StateOrNull() {
    const InputService* s = InputService::Current();
    return s ? &s->State() : nullptr;
}
}  // namespace

bool Input::GetKey(KeyCode key) {
    const InputState* s = StateOrNull();
    return s && s->Held(key);
}
bool Input::GetKeyDown(KeyCode key) {
    const InputState* s = StateOrNull();
    return s && s->Down(key);
}
bool Input::GetKeyUp(KeyCode key) {
    const InputState* s = StateOrNull();
    return s && s->Up(key);
}
// The name is searched for on each call, so code that asks often is better served by the KeyCode
// overload. An unknown name is logged once and reads as not pressed.
bool Input::GetKey(std::string_view keyName) { return GetKey(KeyOrReport(keyName)); }
bool Input::GetKeyDown(std::string_view keyName) { return GetKeyDown(KeyOrReport(keyName)); }
bool Input::GetKeyUp(std::string_view keyName) { return GetKeyUp(KeyOrReport(keyName)); }
bool Input::GetMouseButton(int button) { return GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button)); }

float Input::GetAxis(std::string_view axisName) {
    const InputService* s = InputService::Current();
    return s ? s->GetAxis(axisName) : 0.0f;
}
float Input::GetAxisRaw(std::string_view axisName) {
    const InputService* s = InputService::Current();
    return s ? s->GetAxisRaw(axisName) : 0.0f;
}
Vector2 Input::MousePosition() {
    const InputState* s = StateOrNull();
    return s ? s->MousePosition() : Vector2{};
}
Vector2 Input::MouseDelta() {
    const InputState* s = StateOrNull();
    return s ? s->MouseDelta() : Vector2{};
}
int Input::TouchCount() {
    const InputState* s = StateOrNull();
    return s ? static_cast<int>(s->Touches().size()) : 0;
}
// Returns a copy, or a default Touch for a bad index. An index holds for the current frame only,
// since BeginFrame removes lifted touches and later ones move up; follow a finger by its fingerId.
Touch Input::GetTouch(int index) {
    const InputState* s = StateOrNull();
    if (!s || index < 0 || index >= static_cast<int>(s->Touches().size())) return Touch{};
    return s->Touches()[static_cast<std::size_t>(index)];
}
// True either by the service's setting or once a touch event has been applied, so the answer can
// change from false to true during a run.
bool Input::TouchSupported() {
    const InputService* s = InputService::Current();
    return s && (s->touchSupported || s->State().touchSeen);
}
bool Input::MousePresent() {
    const InputService* s = InputService::Current();
    return s && s->mousePresent;
}

namespace {
// Shared by pad buttons and pad axes: a wrong name already reported as one is not reported again
// as the other.
std::vector<std::string>& ReportedPadNames() {
    static std::vector<std::string> reported;
    return reported;
}
// Count stands for an unknown button, as None does for keys, and the error is logged on first use.
PadButton PadButtonOrReport(std::string_view name) {
    const PadButton button = PadButtonFromName(name);
    if (button == PadButton::Count) ReportUnknownOnce(ReportedPadNames(), "pad button", name);
    return button;
}
}  // namespace

bool Input::GetPadButton(PadButton button) {
    const InputState* s = StateOrNull();
    return s && s->PadHeld(button);
}
bool Input::GetPadButtonDown(PadButton button) {
    const InputState* s = StateOrNull();
    return s && s->PadDown(button);
}
bool Input::GetPadButtonUp(PadButton button) {
    const InputState* s = StateOrNull();
    return s && s->PadUp(button);
}
bool Input::GetPadButton(std::string_view buttonName) { return GetPadButton(PadButtonOrReport(buttonName)); }
bool Input::GetPadButtonDown(std::string_view buttonName) {
    return GetPadButtonDown(PadButtonOrReport(buttonName));
}
bool Input::GetPadButtonUp(std::string_view buttonName) {
    return GetPadButtonUp(PadButtonOrReport(buttonName));
}
float Input::GetPadAxis(PadAxis axis) {
    const InputState* s = StateOrNull();
    return s ? s->PadAxisValue(axis) : 0.0f;
}
// An unknown name still goes on to the lookup, whose range check turns Count into 0.
float Input::GetPadAxis(std::string_view axisName) {
    const PadAxis axis = PadAxisFromName(axisName);
    if (axis == PadAxis::Count) ReportUnknownOnce(ReportedPadNames(), "pad axis", axisName);
    return GetPadAxis(axis);
}
int Input::PadCount() {
    const InputService* s = InputService::Current();
    return s ? s->padCount : 0;
}

}  // namespace Engine
