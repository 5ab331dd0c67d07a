#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/input/Input.h"

namespace Harnvik {

/// One way to trigger an action: a key by its physical position or a mouse button (both a
/// KeyCode), a pad button, or nothing. Written in files by its printed name: "W", "Space",
/// "Mouse1", "Pad:A", and "" for nothing.
class InputBinding {
public:
    InputBinding() = default;
    static InputBinding Key(Engine::KeyCode key);
    static InputBinding Pad(Engine::PadButton button);
    /// The binding of a printed name; nothing when the name is not one ("" is the empty binding).
    static std::optional<InputBinding> FromName(std::string_view name);

    bool IsEmpty() const { return _key == Engine::KeyCode::None && _pad == Engine::PadButton::Count; }
    /// KeyCode::None for a pad binding.
    Engine::KeyCode BoundKey() const { return _key; }
    /// PadButton::Count for a key binding.
    Engine::PadButton BoundPadButton() const { return _pad; }
    /// The printed name, as FromName reads it back.
    std::string Name() const;
    /// What the player reads: the keyboard layout's label of the key ("Z" at W's place on an
    /// AZERTY keyboard), "Right Mouse", "Pad A", "Pad LT"; "-" for the empty binding.
    std::string Label() const;

    /// This frame's input (false for the empty binding).
    bool Held() const;
    bool Down() const;
    bool Up() const;

    bool operator==(const InputBinding&) const = default;

private:
    Engine::KeyCode _key = Engine::KeyCode::None;
    Engine::PadButton _pad = Engine::PadButton::Count;
};

}  // namespace Harnvik
