#pragma once

#include "game/common/IGameNotifier.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Harnvik {

class MobileInputController;
class PlayerBehaviour;

/// Hides every touch control while the game is stopped or ended; on resume shows the group
/// that fits the player: the car controls while driving, else the on-foot ones and the scope
/// button by the availability the controller recorded at its set-up.
class MobileInputControllerGN : public Engine::Component, public IGameNotifier {
public:
    static void Reflect(Engine::TypeBuilder<MobileInputControllerGN>& t);

    void GameResumed() override;
    void GameStopped() override;
    void GameEnded() override;

protected:
    void Start() override;

private:
    Engine::Ref<MobileInputController> _inputController;
    Engine::Ref<PlayerBehaviour> _playerBehaviour;
};

}  // namespace Harnvik
