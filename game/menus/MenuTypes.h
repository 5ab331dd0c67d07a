#pragma once

namespace Harnvik {

/// Registers the splash, menu, level-select and share components with the engine's registry.
void RegisterMenuTypes();

}  // namespace Harnvik
