#include "game/input/KeyBindings.h"

namespace Harnvik {
namespace {
using Engine::KeyCode;

struct ActionInfo {
    const char* fileName;
    const char* displayName;
    KeyCode first;
    KeyCode second;
};

// In BindingAction's order.
constexpr std::array<ActionInfo, KeyBindings::kActions> kActionInfo = {{
    {"moveForward", "Move forward", KeyCode::W, KeyCode::UpArrow},
    {"moveBack", "Move back", KeyCode::S, KeyCode::DownArrow},
    {"moveLeft", "Move left", KeyCode::A, KeyCode::LeftArrow},
    {"moveRight", "Move right", KeyCode::D, KeyCode::RightArrow},
    {"run", "Run", KeyCode::LeftShift, KeyCode::None},
    {"jump", "Jump", KeyCode::Space, KeyCode::None},
    {"crouch", "Crouch", KeyCode::C, KeyCode::None},
    {"fire", "Fire", KeyCode::Mouse0, KeyCode::None},
    {"scope", "Scope", KeyCode::Mouse1, KeyCode::None},
    {"reload", "Reload", KeyCode::R, KeyCode::None},
    {"grenade", "Throw grenade", KeyCode::G, KeyCode::None},
    {"use", "Use / get in", KeyCode::F, KeyCode::None},
    {"brake", "Brake", KeyCode::B, KeyCode::None},
    {"pause", "Pause", KeyCode::Escape, KeyCode::None},
}};

const ActionInfo& Info(BindingAction action) { return kActionInfo[static_cast<std::size_t>(action)]; }
bool ValidSlot(int slot) { return slot >= 0 && slot < KeyBindings::kSlots; }
}  // namespace

KeyBindings::KeyBindings() {
    for (std::size_t i = 0; i < kActions; ++i) {
        _bindings[i][0] = InputBinding::Key(kActionInfo[i].first);
        _bindings[i][1] = InputBinding::Key(kActionInfo[i].second);
    }
}

const KeyBindings& KeyBindings::Defaults() {
    static const KeyBindings defaults;
    return defaults;
}

std::string_view KeyBindings::FileName(BindingAction action) { return Info(action).fileName; }
std::string_view KeyBindings::DisplayName(BindingAction action) { return Info(action).displayName; }

const InputBinding& KeyBindings::Get(BindingAction action, int slot) const {
    static const InputBinding empty;
    if (action >= BindingAction::Count || !ValidSlot(slot)) return empty;
    return _bindings[static_cast<std::size_t>(action)][static_cast<std::size_t>(slot)];
}

void KeyBindings::Set(BindingAction action, int slot, InputBinding binding) {
    if (action >= BindingAction::Count || !ValidSlot(slot)) return;
    _bindings[static_cast<std::size_t>(action)][static_cast<std::size_t>(slot)] = binding;
}

bool KeyBindings::Held(BindingAction action) const { return Get(action, 0).Held() || Get(action, 1).Held(); }
bool KeyBindings::Down(BindingAction action) const { return Get(action, 0).Down() || Get(action, 1).Down(); }
bool KeyBindings::Up(BindingAction action) const { return Get(action, 0).Up() || Get(action, 1).Up(); }

std::optional<KeyBindings::Place> KeyBindings::ConflictOf(BindingAction action, InputBinding binding) const {
    if (binding.IsEmpty()) return std::nullopt;
    for (std::size_t i = 0; i < kActions; ++i) {
        const auto other = static_cast<BindingAction>(i);
        if (other == action) continue;
        for (int slot = 0; slot < kSlots; ++slot)
            if (Get(other, slot) == binding) return Place{other, slot};
    }
    return std::nullopt;
}

}  // namespace Harnvik
