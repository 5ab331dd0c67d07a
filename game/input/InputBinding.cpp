#include "game/input/InputBinding.h"

#include "platform/input/KeyLabel.h"

namespace Harnvik {

InputBinding InputBinding::Key(Engine::KeyCode key) {
    InputBinding binding;
    binding._key = key;
    return binding;
}

std::optional<InputBinding> InputBinding::FromName(std::string_view name) {
    if (name.empty()) return InputBinding{};
    const Engine::KeyCode key = Engine::KeyFromName(name);
    if (key == Engine::KeyCode::None) return std::nullopt;
    return Key(key);
}

std::string InputBinding::Name() const { return std::string(Engine::KeyName(_key)); }

std::string InputBinding::Label() const { return IsEmpty() ? "-" : Engine::KeyLabel(_key); }

bool InputBinding::Held() const { return Engine::Input::GetKey(_key); }
bool InputBinding::Down() const { return Engine::Input::GetKeyDown(_key); }
bool InputBinding::Up() const { return Engine::Input::GetKeyUp(_key); }

}  // namespace Harnvik
