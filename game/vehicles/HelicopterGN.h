#pragma once

#include "game/common/IGameNotifier.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class AudioSource;
}  // namespace Engine

namespace Harnvik {

/// Stops the helicopter's motor sound while the game is stopped and plays it again on resume;
/// at the end of the game the motor runs on.
class HelicopterGN : public Engine::Component, public IGameNotifier {
public:
    // Designer value.
    Engine::Ref<Engine::AudioSource> _motorSound;

    static void Reflect(Engine::TypeBuilder<HelicopterGN>& t);

    void GameResumed() override;
    void GameStopped() override;
    void GameEnded() override;

protected:
    void Start() override;
};

}  // namespace Harnvik
