#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Harnvik {

class InputController;
class PlayerBehaviour;

/// Lets its node lag behind the turning view while the scope is open: the node eases toward its
/// rest position offset against the rotation input (turning right shifts it left, up shifts it
/// down), at most `_maxAmount` per axis. When the scope closes it snaps back to rest at once.
class WeaponSway : public Engine::Component {
public:
    // Designer values, in declaration order.
    /// Metres of offset per unit of rotation input.
    float _amount = 0.005f;
    /// Largest offset per axis, metres.
    float _maxAmount = 0.03f;
    /// Factor on the frame's delta time that gives the smoothing time.
    float _smooth = 6.0f;

    static void Reflect(Engine::TypeBuilder<WeaponSway>& t);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Engine::Vector3 _initialPosition;
    bool onceSet = false;
    Engine::Vector3 _currentVelocity;
    Engine::Ref<InputController> _inputController;
    Engine::Ref<PlayerBehaviour> _playerBehaviour;
};

}  // namespace Harnvik
