/*
 * Translates SDL events into the engine's input events and names keys for display. FeedSdlEvent is
 * the entry: it drops key repeats, mouse events that SDL makes up from touches, and unmapped keys,
 * converts positions to the engine's lower-left origin and feeds the rest to the current
 * InputService. Event types it does not handle go to the current SdlPadService. Keys pass through
 * two steps, from physical position to US key and from there to KeyCode, and KeyLabel searches the
 * same two steps backwards. Touches share one list of finger ids that lives across calls.
 */
#include "platform/input/SdlInputFeed.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/KeyLabel.h"
#include "platform/input/SdlPadService.h"

namespace Engine {

namespace {

// Keys by the label they carry (SDL keycodes), so "R" is the key marked R on any layout.
// The key a US layout has at this physical position. Keys are read by position, so the movement
// keys stay under the left hand on any layout (W of a US keyboard is Z on an AZERTY one).
SDL_Keycode UsKeyAt(SDL_Scancode sc) {
    // SDL numbers the scancodes of the letters, and of 1 to 9, without gaps, so an offset is
    // enough. Zero needs its own case because its scancode comes after 9 while its character comes
    // before 1.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return SDLK_a + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return SDLK_1 + (sc - SDL_SCANCODE_1);
    switch (sc) {
        case SDL_SCANCODE_0:
            return SDLK_0;
        case SDL_SCANCODE_RETURN:
            return SDLK_RETURN;
        case SDL_SCANCODE_ESCAPE:
            return SDLK_ESCAPE;
        case SDL_SCANCODE_BACKSPACE:
            return SDLK_BACKSPACE;
        case SDL_SCANCODE_TAB:
            return SDLK_TAB;
        case SDL_SCANCODE_SPACE:
            return SDLK_SPACE;
        case SDL_SCANCODE_MINUS:
            return SDLK_MINUS;
        case SDL_SCANCODE_EQUALS:
            return SDLK_EQUALS;
        case SDL_SCANCODE_LEFTBRACKET:
            return SDLK_LEFTBRACKET;
        case SDL_SCANCODE_RIGHTBRACKET:
            return SDLK_RIGHTBRACKET;
        case SDL_SCANCODE_BACKSLASH:
            return SDLK_BACKSLASH;
        case SDL_SCANCODE_SEMICOLON:
            return SDLK_SEMICOLON;
        case SDL_SCANCODE_APOSTROPHE:
            return SDLK_QUOTE;
        case SDL_SCANCODE_GRAVE:
            return SDLK_BACKQUOTE;
        case SDL_SCANCODE_COMMA:
            return SDLK_COMMA;
        case SDL_SCANCODE_PERIOD:
            return SDLK_PERIOD;
        case SDL_SCANCODE_SLASH:
            return SDLK_SLASH;
        default:
            return SDL_SCANCODE_TO_KEYCODE(sc);  // keys without a character (F1, Shift, arrows...)
    }
}

// Maps SDL keycodes to KeyCode, with None for those the engine does not know. The ranges rely on
// KeyCode listing letters, digits, F1 to F12 and Keypad1 to Keypad9 each in unbroken order: SDLK_c
// becomes KeyCode::A + 2.
KeyCode FromSdlKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
    switch (k) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_MINUS:
            return KeyCode::Minus;
        case SDLK_EQUALS:
            return KeyCode::Equals;
        case SDLK_COMMA:
            return KeyCode::Comma;
        case SDLK_PERIOD:
            return KeyCode::Period;
        case SDLK_SLASH:
            return KeyCode::Slash;
        case SDLK_SEMICOLON:
            return KeyCode::Semicolon;
        case SDLK_QUOTE:
            return KeyCode::Quote;
        case SDLK_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDLK_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDLK_BACKSLASH:
            return KeyCode::Backslash;
        case SDLK_BACKQUOTE:
            return KeyCode::BackQuote;
        // SDL places keypad 0 after keypad 9, so it falls outside the range handled above.
        case SDLK_KP_0:
            return KeyCode::Keypad0;
        case SDLK_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDLK_KP_PLUS:
            return KeyCode::KeypadPlus;
        case SDLK_KP_MINUS:
            return KeyCode::KeypadMinus;
        default:
            return KeyCode::None;
    }
}

// The numbering differs from SDL's, where the middle button comes before the right one, so
// subtracting one would swap those two. Other buttons give -1, which the caller drops.
int FromSdlButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

struct WindowSize {
    int w = 0;
    int h = 0;
};

// Falls back to the window under the mouse when the id names no window, and returns 0 by 0 when
// there is none either.
WindowSize SizeOf(Uint32 windowId) {
    WindowSize size;
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) window = SDL_GetMouseFocus();
    if (window) SDL_GetWindowSize(window, &size.w, &size.h);
    return size;
}

// SDL window pixels (origin top left) to engine screen pixels (origin lower left).
Vector2 ToScreen(int x, int y, const WindowSize& size) {
    // In a window 720 high, y = 0 at the top becomes 719 and y = 719 at the bottom becomes 0.
    return {static_cast<float>(x), static_cast<float>(size.h - 1 - y)};
}

// SDL finger ids are arbitrary 64-bit values; gameplay sees small ids, the lowest free one
// for each new finger, reused once that finger lifts.
std::vector<std::pair<SDL_FingerID, int>>& Fingers() {
    static std::vector<std::pair<SDL_FingerID, int>> fingers;
    return fingers;
}

// Returns the small id of a finger. An unknown finger gets one only when `create` is set;
// otherwise the result is -1.
int FingerIdFor(SDL_FingerID id, bool create) {
    auto& fingers = Fingers();
    for (const auto& [sdlId, small] : fingers)
        if (sdlId == id) return small;
    if (!create) return -1;
    int small = 0;
    // With fingers 0 and 1 down, lifting the first frees 0; the next finger takes 0 while the
    // other keeps 1 for its whole touch.
    while (std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second == small; }))
        ++small;
    fingers.emplace_back(id, small);
    return small;
}

void ReleaseFinger(SDL_FingerID id) {
    std::erase_if(Fingers(), [&](const auto& f) { return f.first == id; });
}

}  // namespace

// Sets the starting values of both flags. FeedSdlEvent later turns a flag on when a mouse motion
// or a finger event proves the device exists, and does not turn it off again.
void ReportSdlPointerDevices(InputService& input) {
    input.touchSupported = SDL_GetNumTouchDevices() > 0;
#if defined(__ANDROID__) || (defined(__APPLE__) && TARGET_OS_IPHONE)
    input.mousePresent = false;
#else
    input.mousePresent = true;  // desktops cannot tell; a desktop is assumed to have one
#endif
}

void FeedSdlEvent(const void* sdlEvent) {
    InputService* input = InputService::Current();
    // Without a current service the event is dropped, including events meant for the pads.
    if (!input || !sdlEvent) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // While a key is held, the system sends further key-down events; only the first one is
            // a press.
            if (e.key.repeat) return;
            // By position; an event without a scancode (synthetic) by its key.
            const SDL_Scancode sc = e.key.keysym.scancode;
            const KeyCode key = FromSdlKey(sc != SDL_SCANCODE_UNKNOWN ? UsKeyAt(sc) : e.key.keysym.sym);
            if (key == KeyCode::None) return;
            input->FeedDeviceEvent(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key));
            return;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // touches arrive as touches
            // Also corrects the starting value on a phone or tablet to which a mouse is connected.
            input->mousePresent = true;
            const WindowSize size = SizeOf(e.motion.windowID);
            // SDL counts y downwards and the engine upwards, so the vertical movement changes sign
            // just as the position is flipped.
            const Vector2 delta{static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)};
            input->FeedDeviceEvent(InputEvent::MouseMoveTo(delta, ToScreen(e.motion.x, e.motion.y, size)));
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            const int button = FromSdlButton(e.button.button);
            if (button < 0) return;
            // The press happens where the button is: bring the pointer there first.
            const WindowSize size = SizeOf(e.button.windowID);
            input->FeedDeviceEvent(InputEvent::MousePositionAt(ToScreen(e.button.x, e.button.y, size)));
            input->FeedDeviceEvent(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown(button)
                                                                 : InputEvent::MouseUp(button));
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            // preciseY holds fractions of a notch, which smooth wheels and touchpads send.
            float notches = e.wheel.preciseY;
            // The flipped direction means that the system has already reversed the values;
            // negating them restores the wheel's own direction.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            input->FeedDeviceEvent(InputEvent::Wheel(notches));
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            input->touchSupported = true;
            const WindowSize size = SizeOf(e.tfinger.windowID);
            // SDL gives finger positions as fractions of the window from the top left. In a window
            // of 1280 by 720, (0.5, 0) becomes (639.5, 719).
            const Vector2 position{e.tfinger.x * static_cast<float>(size.w - 1),
                                   (1.0f - e.tfinger.y) * static_cast<float>(size.h - 1)};
            // Only a finger going down may create an id. A motion or lift from an unknown finger,
            // such as one still resting on the screen after focus was lost, gives -1 and is
            // ignored.
            const int finger = FingerIdFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (finger < 0) return;
            InputEvent::Type type = InputEvent::Type::TouchMoved;
            if (e.type == SDL_FINGERDOWN) type = InputEvent::Type::TouchBegan;
            if (e.type == SDL_FINGERUP) {
                type = InputEvent::Type::TouchEnded;
                // The id becomes free for the next finger here, while the local copy still lets
                // the ended event name the right touch.
                ReleaseFinger(e.tfinger.fingerId);
            }
            input->FeedDeviceEvent(InputEvent::TouchAt(type, finger, position));
            return;
        }
        case SDL_WINDOWEVENT:
            // Keys released while another window has focus never reach us: let go of everything.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Forgetting the fingers goes with the release of everything below: their later
                // motions must not continue touches that have been let go.
                Fingers().clear();
                if (SdlPadService* pads = SdlPadService::Current()) pads->ForgetHeld();
                input->FeedDeviceEvent(InputEvent::ReleaseAllInput());
            }
            return;
        default:
            // Pad events reach the pad service from here, as do all other types without a case
            // above; with no such service they are dropped.
            if (SdlPadService* pads = SdlPadService::Current()) pads->Feed(&e);
            return;
    }
}

std::string KeyLabel(KeyCode key) {
    if (key == KeyCode::Mouse0) return "Left Mouse";
    if (key == KeyCode::Mouse1) return "Right Mouse";
    if (key == KeyCode::Mouse2) return "Middle Mouse";
    // The key's position is the scancode where a US layout has it; the layout in force names it.
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
        const auto sc = static_cast<SDL_Scancode>(i);
        // None must be ruled out explicitly, because scancodes without a mapping also yield None
        // and would match it. For KeyCode::W the search stops at the scancode of W, which an
        // AZERTY layout names "Z".
        if (key == KeyCode::None || FromSdlKey(UsKeyAt(sc)) != key) continue;
        // The name is copied into a string at once, since SDL may reuse the returned buffer on its
        // next call.
        std::string label = SDL_GetKeyName(SDL_GetKeyFromScancode(sc));
        // A layout may give the position no name; the US key there is used instead.
        if (label.empty()) label = SDL_GetKeyName(UsKeyAt(sc));
        return label;
    }
    // Reached by None and by keys to which no scancode leads.
    return std::string(KeyName(key));
}

}  // namespace Engine
