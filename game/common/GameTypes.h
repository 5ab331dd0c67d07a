#pragma once

namespace Harnvik {

/// Registers every gameplay component type with the engine's registry, so content can name them.
void RegisterGameTypes();

}  // namespace Harnvik
