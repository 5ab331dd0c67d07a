#include "game/player/PlayerBehaviour.h"

namespace Harnvik {

void PlayerBehaviour::Reflect(Engine::TypeBuilder<PlayerBehaviour>& t) {
    t.State("IsAlive", &PlayerBehaviour::_isAlive)
        .State("IsDrivingCar", &PlayerBehaviour::_isDrivingCar)
        .State("IsScoping", &PlayerBehaviour::_isScoping)
        .State("IsGameStopped", &PlayerBehaviour::_isGameStopped)
        .State("Noise", &PlayerBehaviour::_noise)
        .Method("Die", &PlayerBehaviour::Die);
}

void PlayerBehaviour::Die() { _isAlive = false; }

}  // namespace Harnvik
