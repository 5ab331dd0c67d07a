#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Image;
}  // namespace Engine

namespace Harnvik {

class InputController;
class PlayerBehaviour;

/// The crosshair: the peaceful image over the world, the enemy image over anything whose tag
/// contains "Enemy" (damage zones tagged "EnemyDamagable" count), and none while running (unless
/// the designer keeps it), handling a grenade, driving, or scoped through a sight that hides it.
/// After the player's death the images keep their last state.
class PlayerAim : public Engine::Component {
public:
    static void Reflect(Engine::TypeBuilder<PlayerAim>& t);

protected:
    /// Takes the player (tagged "Player") and the input contract (tagged "InputController").
    void Start() override;
    /// Shows one crosshair image or none, while the player is alive.
    void Update() override;

    // Designer values, in declaration order.
    Engine::Ref<Engine::Image> _peacefulAim;
    Engine::Ref<Engine::Image> _enemyAim;
    bool _showAimWhileRunning = false;
    // Found before the first frame.
    Engine::Ref<PlayerBehaviour> _playerBehaviour;
    Engine::Ref<InputController> _inputController;

private:
    void Show(bool peaceful, bool enemy);
};

}  // namespace Harnvik
