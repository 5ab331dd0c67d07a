#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/ReplayReader.h"

namespace Engine {

namespace {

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

bool ValidKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }

KeyCode MouseKey(int button) {
    if (button < 0 || button > 2) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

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
InputEvent InputEvent::MouseDown(int button) { return KeyDown(MouseKey(button)); }
InputEvent InputEvent::MouseUp(int button) { return KeyUp(MouseKey(button)); }
InputEvent InputEvent::MouseMove(Vector2 delta) {
    InputEvent e;
    e.type = Type::MouseMove;
    e.delta = delta;
    return e;
}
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

// ---------------------------------------------------------------------------------------------
// InputState

void InputState::BeginFrame() {
    _down.reset();
    _up.reset();
    _mouseDelta = {};
    _wheel = 0.0f;
    std::erase_if(_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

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
            if ((event.type == Type::TouchEnded || event.type == Type::TouchCanceled) &&
                it->phase == TouchPhase::Began)
                return false;  // show the Began frame first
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
            for (std::size_t k = 0; k < kKeys; ++k)
                if (_held[k]) {
                    _held[k] = false;
                    _up[k] = true;
                }
            for (Touch& t : _touches)
                if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
            return true;
    }
    return true;
}

bool InputState::Held(KeyCode key) const { return ValidKey(key) && _held[Index(key)]; }
bool InputState::Down(KeyCode key) const { return ValidKey(key) && _down[Index(key)]; }
bool InputState::Up(KeyCode key) const { return ValidKey(key) && _up[Index(key)]; }

// ---------------------------------------------------------------------------------------------
// InputService (replay and recording live in InputReplay.cpp)

InputService::InputService() = default;

InputService::~InputService() { StopRecording(); }

InputService* InputService::Current() {
    World* world = World::CurrentOrNull();
    return world ? world->GetService<InputService>() : nullptr;
}

void InputService::Inject(const InputEvent& event) { _queued.push_back(event); }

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
    incoming.swap(_deferred);
    if (_replayActive) {
        const std::int64_t frame = _frame - _replayBase;
        const ReplayEntry* next = _replay->Peek();
        for (; next != nullptr && next->frame <= frame; next = _replay->Peek()) {
            incoming.push_back(next->event);
            _replay->Pop();
        }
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
            RecordEvent(e);
            recorded = true;
        } else {
            _deferred.push_back(e);
        }
    }
    // A recording keeps every frame up to a crash: flush the frames that had events.
    if (recorded && _record) _record->flush();

    // Axes move on the unscaled clock (they keep working in a paused menu), clamped like the
    // scaled clock so one long hitch does not count as a full second of holding a key.
    const float dt = std::min(Time::UnscaledDeltaTime(), Time::MaximumDeltaTime());
    UpdateKeyAxis(_horizontal, dt);
    UpdateKeyAxis(_vertical, dt);
}

void InputService::UpdateKeyAxis(KeyAxis& axis, float dt) {
    const bool pos = _state.Held(axis.positive) || _state.Held(axis.altPositive);
    const bool neg = _state.Held(axis.negative) || _state.Held(axis.altNegative);
    const float target = pos == neg ? 0.0f : (pos ? 1.0f : -1.0f);
    // Snap: pressing against the current direction (or both ways at once) starts from rest.
    if ((pos && axis.value < 0.0f) || (neg && axis.value > 0.0f)) axis.value = 0.0f;
    const float rate = target != 0.0f ? kAxisSensitivity : kAxisGravity;
    axis.value = MoveTowards(axis.value, target, rate * dt);
}

float InputService::GetAxis(std::string_view name) const {
    if (name == "Horizontal") return _horizontal.value;
    if (name == "Vertical") return _vertical.value;
    return GetAxisRaw(name);
}

float InputService::GetAxisRaw(std::string_view name) const {
    auto raw = [&](const KeyAxis& a) {
        const bool pos = _state.Held(a.positive) || _state.Held(a.altPositive);
        const bool neg = _state.Held(a.negative) || _state.Held(a.altNegative);
        return pos == neg ? 0.0f : (pos ? 1.0f : -1.0f);
    };
    if (name == "Horizontal") return raw(_horizontal);
    if (name == "Vertical") return raw(_vertical);
    if (name == "Mouse X") return _state.MouseDelta().x * kMouseAxisScale;
    if (name == "Mouse Y") return _state.MouseDelta().y * kMouseAxisScale;
    if (name == "Mouse ScrollWheel") return _state.Wheel() * kMouseAxisScale;
    ReportUnknownOnce(_reportedAxes, "axis", name);
    return 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Input

namespace {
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
Touch Input::GetTouch(int index) {
    const InputState* s = StateOrNull();
    if (!s || index < 0 || index >= static_cast<int>(s->Touches().size())) return Touch{};
    return s->Touches()[static_cast<std::size_t>(index)];
}
bool Input::TouchSupported() {
    const InputService* s = InputService::Current();
    return s && (s->touchSupported || s->State().touchSeen);
}
bool Input::MousePresent() {
    const InputService* s = InputService::Current();
    return s && s->mousePresent;
}

}  // namespace Engine
