#include "game/common/GameTypes.h"

namespace Harnvik {

void RegisterGameTypes() {
    // Each subsystem adds its components here as they come.
}

}  // namespace Harnvik
