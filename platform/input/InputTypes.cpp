#include "platform/input/InputTypes.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/input/Input.h"

namespace Engine {

void RegisterInputTypes() {
    // Key fields of components are written in content by the printed key names ("Space", "F").
    std::vector<std::pair<std::string, KeyCode>> keys;
    for (int k = static_cast<int>(KeyCode::None); k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        keys.emplace_back(k == 0 ? std::string("None") : std::string(KeyName(key)), key);
    }
    Registry::Enum<KeyCode>("KeyCode", std::move(keys));
    // Pad button fields likewise ("Pad:A", "Pad:RightTrigger").
    std::vector<std::pair<std::string, PadButton>> buttons;
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
        buttons.emplace_back(std::string(PadButtonName(static_cast<PadButton>(b))),
                             static_cast<PadButton>(b));
    Registry::Enum<PadButton>("PadButton", std::move(buttons));
}

}  // namespace Engine
