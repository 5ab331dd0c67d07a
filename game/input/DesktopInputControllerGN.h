#pragma once

#include "game/common/IGameNotifier.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Harnvik {

class DesktopInputController;

/// Switches desktop sampling off while the game is stopped or ended; frees the cursor at the end.
class DesktopInputControllerGN : public Engine::Component, public IGameNotifier {
public:
    static void Reflect(Engine::TypeBuilder<DesktopInputControllerGN>& t);

    void GameResumed() override;
    void GameStopped() override;
    void GameEnded() override;

protected:
    void Start() override;

private:
    Engine::Ref<DesktopInputController> _inputController;
};

}  // namespace Harnvik
