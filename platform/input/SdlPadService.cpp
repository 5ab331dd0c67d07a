/*
 * Turns SDL game-controller events into the engine's pad events and merges all connected pads into
 * one logical pad. Feed sorts events by type and hands pad events to Impl, which keeps a record
 * per pad of held buttons and axis values and sends the results to the current InputService. The
 * records live in a vector, so adding or removing a pad makes earlier Pad references invalid.
 * Mappings are loaded in the constructor, before Feed can be called, and controllers are closed
 * before the subsystem shuts down.
 */
#include "platform/input/SdlPadService.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/PadMappingFile.h"

namespace Engine {

namespace {

// Count is both the array size and the answer for an unmapped input, so the range checks in Button
// and Axis drop such input before it can index an array.
constexpr std::size_t kButtons = static_cast<std::size_t>(PadButton::Count);
constexpr std::size_t kAxes = static_cast<std::size_t>(PadAxis::Count);

PadButton FromSdlButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DPadRight;
        default:
            return PadButton::Count;  // paddles, touch pad, misc: not used by the game
    }
}

PadAxis FromSdlAxis(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return PadAxis::RightTrigger;
        default:
            return PadAxis::Count;
    }
}

// SDL: sticks -32768..32767 with y down positive, triggers 0..32767. Ours: y up, -1..1 / 0..1.
float ToValue(PadAxis axis, Sint16 raw) {
    // Dividing by 32767 makes full deflection exactly 1, but -32768 lands just below -1 and needs
    // the clamp. On a Y axis that -1 then flips to 1, full up.
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (axis == PadAxis::LeftY || axis == PadAxis::RightY) v = -v;
    if (IsTrigger(axis)) v = std::max(v, 0.0f);
    return v;
}

void Send(const InputEvent& event) {
    if (InputService* input = InputService::Current()) input->FeedDeviceEvent(event);
}

}  // namespace

struct SdlPadService::Impl {
    struct Pad {
        SDL_JoystickID id = -1;
        SDL_GameController* controller = nullptr;  // null for a pad only known from its events
        std::array<bool, kButtons> held{};
        std::array<float, kAxes> axes{};
    };
    bool started = false;
    std::string userMappings;  // where a player adds a mapping of their own
    std::vector<Pad> pads;

    // Finds the pad's record, or adds one without a controller and reports the new count. The
    // reference holds only until pads next grows or shrinks.
    Pad& PadOf(SDL_JoystickID id) {
        auto it = std::find_if(pads.begin(), pads.end(), [&](const Pad& p) { return p.id == id; });
        if (it != pads.end()) return *it;
        pads.push_back(Pad{id});
        ReportCount();
        return pads.back();
    }

    void ReportCount() const {
        if (InputService* input = InputService::Current()) input->padCount = static_cast<int>(pads.size());
    }

    // Compares by address, so self must be the element inside pads, not a copy.
    bool HeldElsewhere(const Pad& self, std::size_t b) const {
        return std::any_of(pads.begin(), pads.end(), [&](const Pad& p) { return &p != &self && p.held[b]; });
    }

    // Sends only the first press and the last release across pads. With A pressed on pad 1 and
    // then pad 2, only the first press sends PadDown; letting go of pad 1 sends nothing, and
    // letting go of pad 2 sends PadUp. A state already on record is ignored.
    void Button(Pad& pad, PadButton button, bool press) {
        const auto b = static_cast<std::size_t>(button);
        if (b >= kButtons || pad.held[b] == press) return;
        pad.held[b] = press;
        if (!HeldElsewhere(pad, b)) Send(press ? InputEvent::PadDown(button) : InputEvent::PadUp(button));
    }

    void Axis(Pad& pad, PadAxis axis, float value) {
        const auto a = static_cast<std::size_t>(axis);
        if (a >= kAxes) return;
        pad.axes[a] = value;
        Send(InputEvent::PadAxisAt(axis, value));
    }

    // An added event carries a device index, which can shift as devices come and go. Later events
    // carry the instance id, so the record is filed under that.
    void Added(int deviceIndex) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        Pad& pad = PadOf(id);
        if (pad.controller) return;  // already open (SDL announces pads present at start too)
        pad.controller = SDL_GameControllerOpen(deviceIndex);
        if (!pad.controller) {
            Log::Error(std::string("Pads: cannot open pad ") + std::to_string(deviceIndex) + " (" +
                       SDL_GetError() + ")");
            // Takes the record out again, so a pad that cannot be opened is not counted. The
            // reference pad dangles after this call, hence the return at once.
            Removed(id);
            return;
        }
        const char* name = SDL_GameControllerName(pad.controller);
        Log::Info(std::string("Pads: connected \"") + (name ? name : "pad") + "\"");
    }

    void Removed(SDL_JoystickID id) {
        auto it = std::find_if(pads.begin(), pads.end(), [&](const Pad& p) { return p.id == id; });
        if (it == pads.end()) return;
        // Releases go through Button while the record is still in pads, so a button that another
        // pad holds stays down.
        for (std::size_t b = 0; b < kButtons; ++b) Button(*it, static_cast<PadButton>(b), false);
        // An axis already at 0 is not sent, so unplugging an idle pad doesn't centre a stick that
        // another pad is pushing.
        for (std::size_t a = 0; a < kAxes; ++a)
            if (it->axes[a] != 0.0f) Axis(*it, static_cast<PadAxis>(a), 0.0f);
        if (it->controller) {
            const char* name = SDL_GameControllerName(it->controller);
            Log::Info(std::string("Pads: disconnected \"") + (name ? name : "pad") + "\"");
            SDL_GameControllerClose(it->controller);
        }
        pads.erase(it);
        ReportCount();
    }
};

SdlPadService::SdlPadService(const std::string& bundledMappings, const std::string& userMappings)
    : _impl(std::make_unique<Impl>()) {
    // On failure started stays false, which keeps the destructor from quitting a subsystem that
    // never started.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Error(std::string("Pads: no game pad support (") + SDL_GetError() + "); playing without pads");
        return;
    }
    _impl->started = true;
    _impl->userMappings = userMappings;
    LoadMappings(bundledMappings, false);
    LoadMappings(userMappings, true);
    if (InputService* input = InputService::Current()) input->padCount = 0;
}

SdlPadService::~SdlPadService() {
    // Controllers must be closed while the subsystem still runs. No release events are sent from
    // here.
    for (Impl::Pad& pad : _impl->pads)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    _impl->pads.clear();
    if (_impl->started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SdlPadService* SdlPadService::Current() {
    World* world = World::CurrentOrNull();
    return world ? world->GetService<SdlPadService>() : nullptr;
}

int SdlPadService::LoadMappings(const std::string& path, bool optional) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Only a missing file is silent; an optional file that exists but cannot be reached is
        // still an error.
        if (optional && errno == ENOENT) return 0;
        Log::Error("Pad mappings: cannot read " + path + "; using the mappings SDL knows");
        return -1;
    }
    if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > PadMappingFile::kMaxFileBytes) {
        Log::Error("Pad mappings: " + path + " is not a regular file of at most " +
                   std::to_string(PadMappingFile::kMaxFileBytes >> 20) + " MiB; not used");
        return -1;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file gets through: inserting no characters sets the fail bit on text, not on in.
    if (!in) {
        Log::Error("Pad mappings: cannot read " + path + "; using the mappings SDL knows");
        return -1;
    }
    PadMappingFile::Check(text.str(), path);
    const int added = SDL_GameControllerAddMappingsFromFile(path.c_str());
    if (added < 0) {
        Log::Error("Pad mappings: SDL could not load " + path + " (" + SDL_GetError() + ")");
        return -1;
    }
    Log::Info("Pads: " + std::to_string(added) + " mappings from " + path);
    return added;
}

bool SdlPadService::Feed(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            _impl->Added(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            _impl->Removed(e.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // PadOf runs before the button is range-checked, so even an unmapped button registers
            // a pad not seen before. An unmapped axis does not.
            _impl->Button(_impl->PadOf(e.cbutton.which), FromSdlButton(e.cbutton.button),
                          e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            const PadAxis axis = FromSdlAxis(e.caxis.axis);
            if (axis != PadAxis::Count)
                _impl->Axis(_impl->PadOf(e.caxis.which), axis, ToValue(axis, e.caxis.value));
            return true;
        }
        case SDL_JOYDEVICEADDED:
            // A joystick SDL has no pad mapping for never becomes a pad: tell the player how to fix it.
            if (_impl->started && !SDL_IsGameController(e.jdevice.which)) {
                char guid[33] = {};
                SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(e.jdevice.which), guid, sizeof guid);
                const char* name = SDL_JoystickNameForIndex(e.jdevice.which);
                Log::Info(std::string("Pads: \"") + (name ? name : "joystick") + "\" (" + guid +
                          ") has no pad mapping; a line for it in " + _impl->userMappings +
                          " makes it a pad");
            }
            return true;
        default:
            return false;
    }
}

// Sends nothing and keeps the pads open. A hold left on record would also mute the same button on
// other pads, through HeldElsewhere.
void SdlPadService::ForgetHeld() {
    for (Impl::Pad& pad : _impl->pads) {
        pad.held.fill(false);
        pad.axes.fill(0.0f);
    }
}

int SdlPadService::Connected() const { return static_cast<int>(_impl->pads.size()); }

}  // namespace Engine
