#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "game/input/InputBinding.h"

namespace Harnvik {

/// The desktop actions a player can bind, in the order the controls screen lists them.
enum class BindingAction {
    MoveForward,
    MoveBack,
    MoveLeft,
    MoveRight,
    Run,
    Jump,
    Crouch,
    Fire,
    Scope,
    Reload,
    Grenade,
    NextWeapon,
    Use,
    Brake,
    Pause,
    Count
};

/// Two bindings per action (either one triggers it). A plain record: Defaults() are the keys the
/// game has always had (so a fresh install plays as before) and the pad's buttons.
class KeyBindings {
public:
    static constexpr std::size_t kActions = static_cast<std::size_t>(BindingAction::Count);
    static constexpr int kSlots = 2;

    /// Starts with the defaults.
    KeyBindings();
    static const KeyBindings& Defaults();

    /// The name in files ("moveForward") and the one the screen shows ("Move forward").
    static std::string_view FileName(BindingAction action);
    static std::string_view DisplayName(BindingAction action);

    /// Slot 0 or 1; another slot reads the empty binding and is not written.
    const InputBinding& Get(BindingAction action, int slot) const;
    void Set(BindingAction action, int slot, InputBinding binding);

    /// Either binding held / went down / came up this frame.
    bool Held(BindingAction action) const;
    bool Down(BindingAction action) const;
    bool Up(BindingAction action) const;

    struct Place {
        BindingAction action;
        int slot;
        bool operator==(const Place&) const = default;
    };
    /// The first other action that has `binding` too and can happen at the same time (on foot,
    /// driving); an action's own second slot does not count; nothing for the empty binding.
    std::optional<Place> ConflictOf(BindingAction action, InputBinding binding) const;

    bool operator==(const KeyBindings&) const = default;

private:
    std::array<std::array<InputBinding, kSlots>, kActions> _bindings;
};

}  // namespace Harnvik
