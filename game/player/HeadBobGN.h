#pragma once

#include "game/common/IGameNotifier.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Harnvik {

class HeadBob;

/// Holds the head bob on its own node while the game is stopped or over.
class HeadBobGN : public Engine::Component, public IGameNotifier {
public:
    static void Reflect(Engine::TypeBuilder<HeadBobGN>& t);

    void GameResumed() override;
    void GameStopped() override;
    void GameEnded() override;

protected:
    void Start() override;

private:
    Engine::Ref<HeadBob> _headBob;
};

}  // namespace Harnvik
