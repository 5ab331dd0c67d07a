/*
 * Shows the key bindings as a list of buttons and lets the player replace them one at a time. A
 * click enters BeginCapture, Update then polls TakeCapturedInput each frame, and once the input is
 * settled EndCapture and Refresh finish the round. The captured index is the shared state, with -1
 * meaning that nothing is awaited. Bindings are changed directly in the store's current set, so
 * they apply before Back writes them to the file.
 */
#include "game/menus/ControlsScreen.h"

#include <string>

#include "game/input/BindingsStore.h"
#include "game/input/KeyCapture.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace Harnvik {
namespace {
using Engine::KeyCode;

constexpr Engine::Color kConflict{0.95f, 0.25f, 0.2f, 1.0f};

// Buttons are numbered action by action: with two slots, button 5 is slot 1 of action 2.
BindingAction ActionOf(int index) { return static_cast<BindingAction>(index / KeyBindings::kSlots); }
int SlotOf(int index) { return index % KeyBindings::kSlots; }
int ButtonCount() { return static_cast<int>(KeyBindings::kActions) * KeyBindings::kSlots; }

// The first key, mouse button or pad button that went down this frame.
InputBinding PressedThisFrame() {
    // Counts from 1 because 0 is not a key to bind. When several inputs go down in one frame the
    // lowest key code wins, and keys come before pad buttons.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        if (Engine::Input::GetKeyDown(key)) return InputBinding::Key(key);
    }
    for (int b = 0; b < static_cast<int>(Engine::PadButton::Count); ++b) {
        const auto button = static_cast<Engine::PadButton>(b);
        if (Engine::Input::GetPadButtonDown(button)) return InputBinding::Pad(button);
    }
    // An empty binding tells the caller that nothing was pressed.
    return {};
}
}  // namespace

void ControlsScreen::Reflect(Engine::TypeBuilder<ControlsScreen>& t) {
    t.Field("_panel", &ControlsScreen::_panel)
        .Field("_hide", &ControlsScreen::_hide)
        .Field("_bindingButtons", &ControlsScreen::_bindingButtons)
        .Field("_message", &ControlsScreen::_message)
        .Field("_capture", &ControlsScreen::_capture)
        .Field("_prompt", &ControlsScreen::_prompt)
        .Field("_closeOnResume", &ControlsScreen::_closeOnResume)
        .State("capturing", &ControlsScreen::_capturing)
        .Method("Open", &ControlsScreen::Open)
        .Method("Back", &ControlsScreen::Back)
        .Method("ResetToDefaults", &ControlsScreen::ResetToDefaults);
}

void ControlsScreen::Start() {
    // The list may be shorter or longer than the number of bindings; surplus nodes get no
    // listener, and Refresh uses the same bounds.
    for (int i = 0; i < static_cast<int>(_bindingButtons.size()) && i < ButtonCount(); ++i) {
        Engine::Node* node = _bindingButtons[static_cast<std::size_t>(i)].Get();
        // The index is captured by value, since the loop variable is gone by the time of a click.
        if (auto* button = node ? node->GetComponent<Engine::Button>() : nullptr)
            button->AddOnClickListener([this, i] { BeginCapture(i); });
    }
}

void ControlsScreen::Open() {
    if (_hide) _hide->SetActive(false);
    if (_panel) _panel->SetActive(true);
    if (_message) _message->text.clear();
    Refresh();
}

void ControlsScreen::Back() {
    // Ends a pending wait before the panel closes, or the next key pressed would still be taken as
    // a binding.
    EndCapture();
    BindingsStore::Save();  // a failed write has said so; the bindings stay in force for this run
    if (_panel) _panel->SetActive(false);
    if (_hide) _hide->SetActive(true);
}

void ControlsScreen::ResetToDefaults() {
    // Comes first so that a pending wait cannot overwrite one of the restored defaults.
    EndCapture();
    BindingsStore::Current() = KeyBindings::Defaults();
    if (_message) _message->text = "Every action has its default keys again";
    Refresh();
}

void ControlsScreen::BeginCapture(int index) {
    // Keeps an index outside the table from being turned into an action that does not exist.
    if (index < 0 || index >= ButtonCount()) return;
    _capturing = index;
    // Remembered so that TakeCapturedInput can ignore input from this frame.
    _captureFrame = Engine::Time::FrameCount();
    KeyCapture::Begin();
    if (_capture) _capture->SetActive(true);
    if (_prompt)
        _prompt->text = "Press the new binding for " +
                        std::string(KeyBindings::DisplayName(ActionOf(index))) +
                        "\n(Esc cancels, Delete clears)";
}

void ControlsScreen::EndCapture() {
    // Makes the call harmless when nothing is awaited, so Back, ResetToDefaults and OnDisable can
    // call it without checking, and KeyCapture::End runs only after a Begin.
    if (_capturing < 0) return;
    _capturing = -1;
    KeyCapture::End();
    if (_capture) _capture->SetActive(false);
}

// Disabling the screen during a wait must still release the key capture.
void ControlsScreen::OnDisable() { EndCapture(); }

void ControlsScreen::Update() {
    // A time scale other than 0 means the game is running again. Back hides the panel, so this
    // branch does not repeat in the next frame.
    if (_panel && _panel->ActiveSelf() && _closeOnResume && Engine::Time::TimeScale() != 0.0f) {
        Back();
        if (_hide) _hide->SetActive(false);  // the game runs again: nothing stays over it
        return;
    }
    if (_capturing >= 0 && TakeCapturedInput()) {
        EndCapture();
        Refresh();
    }
}

// True once this frame's input settled the capture (bound, cleared or cancelled). The frame
// that began it does not count: its click is still going on.
bool ControlsScreen::TakeCapturedInput() {
    if (Engine::Time::FrameCount() <= _captureFrame) return false;
    const BindingAction action = ActionOf(_capturing);
    const int slot = SlotOf(_capturing);
    KeyBindings& bindings = BindingsStore::Current();
    // Escape and Delete are tested before the general scan, which would otherwise bind them like
    // other keys.
    if (Engine::Input::GetKeyDown(KeyCode::Escape)) {
        if (_message) _message->text.clear();
        return true;
    }
    if (Engine::Input::GetKeyDown(KeyCode::Delete)) {
        bindings.Set(action, slot, InputBinding{});
        if (_message) _message->text = std::string(KeyBindings::DisplayName(action)) + ": binding cleared";
        return true;
    }
    const InputBinding pressed = PressedThisFrame();
    // Nothing went down, so the wait goes on.
    if (pressed.IsEmpty()) return false;
    bindings.Set(action, slot, pressed);
    if (_message) {
        // A clash is reported but not prevented: the new binding is already set, and the other
        // action keeps its own.
        const auto clash = bindings.ConflictOf(action, pressed);
        _message->text = clash ? pressed.Label() + " is also bound to " +
                                     std::string(KeyBindings::DisplayName(clash->action))
                               : std::string();
    }
    return true;
}

void ControlsScreen::Refresh() {
    const KeyBindings& bindings = BindingsStore::Current();
    for (int i = 0; i < static_cast<int>(_bindingButtons.size()) && i < ButtonCount(); ++i) {
        Engine::Node* node = _bindingButtons[static_cast<std::size_t>(i)].Get();
        auto* text = node ? node->GetComponentInChildren<Engine::Text>(true) : nullptr;
        if (!text) continue;
        const InputBinding& binding = bindings.Get(ActionOf(i), SlotOf(i));
        text->text = binding.Label();
        // The colour is set on every pass because changing one binding can create or remove a
        // conflict on another action's button; a label whose conflict is gone turns white again.
        text->color = bindings.ConflictOf(ActionOf(i), binding) ? kConflict : Engine::Color::White();
    }
}

}  // namespace Harnvik
