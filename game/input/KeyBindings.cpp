/*
 * Keeps the table of default bindings and the rules for reading, changing and comparing a player's
 * own. The constructor fills both slots of each action from the table, and Get and Set then work
 * on that copy. Held, Down and Up read through Get, as does ConflictOf, so the slot check lives in
 * one place. The table is indexed by BindingAction, so its rows and the enum must change together.
 */
#include "game/input/KeyBindings.h"

namespace Harnvik {
namespace {
using Engine::KeyCode;

using Engine::PadButton;

// When an action can happen: one binding may serve two actions that never meet (the pad's B
// crouches on foot and brakes in a car) without a conflict.
enum class When { Always, OnFoot, Driving };

// An action has up to three defaults but only two slots: `pad` is used only when one of the keys
// is None, so the movement rows leave it at Count.
struct ActionInfo {
    const char* fileName;
    const char* displayName;
    When when;
    KeyCode first;
    KeyCode second;  // KeyCode::None: the second default is `pad` (or nothing)
    PadButton pad = PadButton::Count;
};

// In BindingAction's order. The pad's sticks move and look; its buttons are second bindings.
constexpr std::array<ActionInfo, KeyBindings::kActions> kActionInfo = {{
    {"moveForward", "Move forward", When::Always, KeyCode::W, KeyCode::UpArrow},
    {"moveBack", "Move back", When::Always, KeyCode::S, KeyCode::DownArrow},
    {"moveLeft", "Move left", When::Always, KeyCode::A, KeyCode::LeftArrow},
    {"moveRight", "Move right", When::Always, KeyCode::D, KeyCode::RightArrow},
    {"run", "Run", When::Always, KeyCode::LeftShift, KeyCode::None, PadButton::LeftStick},
    {"jump", "Jump", When::OnFoot, KeyCode::Space, KeyCode::None, PadButton::A},
    {"crouch", "Crouch", When::OnFoot, KeyCode::C, KeyCode::None, PadButton::B},
    {"fire", "Fire", When::Always, KeyCode::Mouse0, KeyCode::None, PadButton::RightTrigger},
    {"scope", "Scope", When::OnFoot, KeyCode::Mouse1, KeyCode::None, PadButton::LeftTrigger},
    {"reload", "Reload", When::OnFoot, KeyCode::R, KeyCode::None, PadButton::X},
    {"grenade", "Throw grenade", When::OnFoot, KeyCode::G, KeyCode::None, PadButton::RightShoulder},
    {"nextWeapon", "Next weapon", When::Always, KeyCode::None, KeyCode::None, PadButton::LeftShoulder},
    {"use", "Use / get in", When::Always, KeyCode::F, KeyCode::None, PadButton::Y},
    {"brake", "Brake", When::Driving, KeyCode::B, KeyCode::None, PadButton::B},
    {"pause", "Pause", When::Always, KeyCode::Escape, KeyCode::None, PadButton::Start},
}};

// Does no range check: BindingAction::Count would index one past the last row.
const ActionInfo& Info(BindingAction action) { return kActionInfo[static_cast<std::size_t>(action)]; }
bool ValidSlot(int slot) { return slot >= 0 && slot < KeyBindings::kSlots; }
// Always meets every state; two limited actions meet only in the same one. Jump meets reload (both
// OnFoot) but not brake (Driving), while fire (Always) meets all three.
bool CanMeet(BindingAction a, BindingAction b) {
    const When x = Info(a).when, y = Info(b).when;
    return x == When::Always || y == When::Always || x == y;
}
}  // namespace

KeyBindings::KeyBindings() {
    for (std::size_t i = 0; i < kActions; ++i) {
        const ActionInfo& info = kActionInfo[i];
        // The pad's button goes in the first free slot (an action without a key has it first).
        _bindings[i][0] =
            info.first != KeyCode::None ? InputBinding::Key(info.first) : InputBinding::Pad(info.pad);
        // Examples of the two slots: moveForward gets W and UpArrow, jump gets Space and pad A,
        // and nextWeapon, which has no key, gets the pad's left shoulder and an empty second slot.
        _bindings[i][1] = info.second != KeyCode::None  ? InputBinding::Key(info.second)
                          : info.first != KeyCode::None ? InputBinding::Pad(info.pad)
                                                        : InputBinding{};
    }
}

const KeyBindings& KeyBindings::Defaults() {
    static const KeyBindings defaults;
    return defaults;
}

std::string_view KeyBindings::FileName(BindingAction action) { return Info(action).fileName; }
std::string_view KeyBindings::DisplayName(BindingAction action) { return Info(action).displayName; }

const InputBinding& KeyBindings::Get(BindingAction action, int slot) const {
    // Static because Get returns a reference, which has to outlive the call.
    static const InputBinding empty;
    if (action >= BindingAction::Count || !ValidSlot(slot)) return empty;
    return _bindings[static_cast<std::size_t>(action)][static_cast<std::size_t>(slot)];
}

// Stores the binding without asking ConflictOf, so a caller that wants no clashes must ask first.
void KeyBindings::Set(BindingAction action, int slot, InputBinding binding) {
    if (action >= BindingAction::Count || !ValidSlot(slot)) return;
    _bindings[static_cast<std::size_t>(action)][static_cast<std::size_t>(slot)] = binding;
}

bool KeyBindings::Held(BindingAction action) const { return Get(action, 0).Held() || Get(action, 1).Held(); }
bool KeyBindings::Down(BindingAction action) const { return Get(action, 0).Down() || Get(action, 1).Down(); }
// The slots are asked separately: with both keys of an action held, releasing one reports Up while
// Held stays true.
bool KeyBindings::Up(BindingAction action) const { return Get(action, 0).Up() || Get(action, 1).Up(); }

std::optional<KeyBindings::Place> KeyBindings::ConflictOf(BindingAction action, InputBinding binding) const {
    if (binding.IsEmpty()) return std::nullopt;
    // The scan runs in enum order and returns the first match. With the defaults, asking for Space
    // on reload gives jump, slot 0; asking for pad B on brake skips crouch, which cannot meet it,
    // and finds nothing.
    for (std::size_t i = 0; i < kActions; ++i) {
        const auto other = static_cast<BindingAction>(i);
        if (other == action || !CanMeet(action, other)) continue;
        for (int slot = 0; slot < kSlots; ++slot)
            if (Get(other, slot) == binding) return Place{other, slot};
    }
    return std::nullopt;
}

}  // namespace Harnvik
