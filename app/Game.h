#pragma once

#include "app/Options.h"

namespace Harnvik {

/// Builds the world with every service the options ask for, loads the first scene and runs
/// the main loop until quit or the frame limit; returns the process exit code.
int RunGame(const Options& options);

}  // namespace Harnvik
