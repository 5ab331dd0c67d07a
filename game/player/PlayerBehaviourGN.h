#pragma once

#include <vector>

#include "game/common/IGameNotifier.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Node;
}

namespace Harnvik {

class GameManager;
class PlayerBehaviour;

/// The player's game notifier adapter: hides the HUD while paused, pauses the player, puts the
/// weapon chosen in the menu into the player's hand, and reports the player's death every frame.
class PlayerBehaviourGN : public Engine::Component, public IGameNotifier {
public:
    bool _useSavedData = false;
    /// HUD nodes hidden during a pause.
    std::vector<Engine::Ref<Engine::Node>> _disappearingUI;

    static void Reflect(Engine::TypeBuilder<PlayerBehaviourGN>& t);

    void GameResumed() override;
    void GameStopped() override;
    void GameEnded() override {}

protected:
    void Start() override;
    void Update() override;

private:
    void ApplySavedWeapon();

    Engine::Ref<PlayerBehaviour> _playerBehaviour;
    Engine::Ref<GameManager> _gameManager;
    bool _isGameManagerFound = true;
};

}  // namespace Harnvik
