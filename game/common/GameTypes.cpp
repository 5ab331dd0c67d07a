#include "game/common/GameTypes.h"

#include "game/ads/ReklamScript.h"
#include "game/flow/GameManager.h"
#include "game/input/DesktopInputController.h"
#include "game/input/DesktopInputControllerGN.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/core/Registry.h"

namespace Harnvik {

void RegisterGameTypes() {
    using Engine::Registry;
    Registry::Register<GameManager>("GameManager");
    Registry::Register<DesktopInputController>("DesktopInputController");
    Registry::Register<DesktopInputControllerGN>("DesktopInputControllerGN");
    Registry::Register<PlayerBehaviour>("PlayerBehaviour");
    Registry::Register<ReklamScript>("ReklamScript");
}

}  // namespace Harnvik
