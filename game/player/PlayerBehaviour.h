#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Harnvik {

/// The player character's controller. This first cut carries the public state that the game
/// flow and the input controllers read; movement, weapons and animation join it later.
class PlayerBehaviour : public Engine::Component {
public:
    static void Reflect(Engine::TypeBuilder<PlayerBehaviour>& t);

    bool IsAlive() const { return _isAlive; }
    bool IsDrivingCar() const { return _isDrivingCar; }
    void SetIsDrivingCar(bool driving) { _isDrivingCar = driving; }
    bool IsScoping() const { return _isScoping; }
    bool IsGameStopped() const { return _isGameStopped; }
    void SetIsGameStopped(bool stopped) { _isGameStopped = stopped; }
    float Noise() const { return _noise; }
    /// The player dies: no further actions.
    void Die();

protected:
    bool _isAlive = true;
    bool _isDrivingCar = false;
    bool _isScoping = false;
    bool _isGameStopped = false;
    float _noise = 0.0f;
};

}  // namespace Harnvik
