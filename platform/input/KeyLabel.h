#pragma once

#include <string>

#include "platform/input/Input.h"

namespace Engine {

/// What the player's keyboard shows at a key's position: the label the current layout gives
/// it ("Z" for W's place on an AZERTY keyboard, "Left Shift", "Space"). Mouse buttons read
/// "Left Mouse", "Right Mouse", "Middle Mouse". Without a keyboard layout (headless, before the
/// window opens) the US label of the position; "" for KeyCode::None.
std::string KeyLabel(KeyCode key);

}  // namespace Engine
