/*
 * Builds bindings from a key, a pad button or a printed name, and passes input queries on to the
 * engine. Each factory sets one of the two fields and leaves the other at its none value, so no
 * binding made here holds both. The queries can therefore branch on the pad field alone and treat
 * the rest as a key.
 */
#include "game/input/InputBinding.h"

#include <array>
#include <cstddef>

#include "platform/input/KeyLabel.h"

namespace Harnvik {
namespace {
bool IsPadButton(Engine::PadButton button) { return button != Engine::PadButton::Count; }

// Short enough for a binding button; in PadButton's order.
constexpr std::array<const char*, static_cast<std::size_t>(Engine::PadButton::Count)> kPadLabels = {
    "Pad A",     "Pad B",       "Pad X",       "Pad Y",  "Pad Back", "Pad Guide",
    "Pad Start", "Pad L-Stick", "Pad R-Stick", "Pad LB", "Pad RB",   "Pad Up",
    "Pad Down",  "Pad Left",    "Pad Right",   "Pad LT", "Pad RT",
};
}  // namespace

InputBinding InputBinding::Key(Engine::KeyCode key) {
    InputBinding binding;
    binding._key = key;
    return binding;
}

InputBinding InputBinding::Pad(Engine::PadButton button) {
    InputBinding binding;
    binding._pad = button;
    return binding;
}

std::optional<InputBinding> InputBinding::FromName(std::string_view name) {
    if (name.empty()) return InputBinding{};
    // Keys are tried before pad buttons, so a name known to both would become a key.
    if (const Engine::KeyCode key = Engine::KeyFromName(name); key != Engine::KeyCode::None) return Key(key);
    if (const Engine::PadButton button = Engine::PadButtonFromName(name); IsPadButton(button))
        return Pad(button);
    return std::nullopt;
}

std::string InputBinding::Name() const {
    return std::string(IsPadButton(_pad) ? Engine::PadButtonName(_pad) : Engine::KeyName(_key));
}

std::string InputBinding::Label() const {
    if (IsEmpty()) return "-";
    if (!IsPadButton(_pad)) return Engine::KeyLabel(_key);
    // PadButton::Count, one past the table's end, cannot get here: the returns above take the
    // empty binding and the keys.
    return kPadLabels[static_cast<std::size_t>(_pad)];
}

bool InputBinding::Held() const {
    return IsPadButton(_pad) ? Engine::Input::GetPadButton(_pad) : Engine::Input::GetKey(_key);
}
bool InputBinding::Down() const {
    return IsPadButton(_pad) ? Engine::Input::GetPadButtonDown(_pad) : Engine::Input::GetKeyDown(_key);
}
bool InputBinding::Up() const {
    return IsPadButton(_pad) ? Engine::Input::GetPadButtonUp(_pad) : Engine::Input::GetKeyUp(_key);
}

}  // namespace Harnvik
