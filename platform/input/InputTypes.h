#pragma once

namespace Engine {

/// Registers the input devices' types with the registry. The input devices have no components
/// or assets today; the app calls this anyway so adding one needs no change to the wiring.
void RegisterInputTypes();

}  // namespace Engine
