#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Harnvik {

class InputController;
class PlayerBehaviour;

/// Moves its node up and down in a sine wave while the player walks with the scope open and the
/// game runs. The phase steps by `_bobbingSpeed` radians per frame (not per second); with no
/// movement input it restarts at 0 and the node sits at its rest height. Only the local height
/// changes; with the scope closed the node keeps the height it last had.
class HeadBob : public Engine::Component {
public:
    // Designer values, in declaration order.
    /// Phase step in radians per frame.
    float _bobbingSpeed = 0.2f;
    /// Height of the wave in metres.
    float _bobbingAmount = 0.002f;

    static void Reflect(Engine::TypeBuilder<HeadBob>& t);

    /// Set by HeadBobGN: true while the game is stopped or over.
    void SetIsGamePaused(bool paused) { _isGamePaused = paused; }
    bool IsGamePaused() const { return _isGamePaused; }
    /// The phase in radians, 0 .. 2π.
    float Timer() const { return _timer; }

protected:
    void Start() override;
    void Update() override;

private:
    void HeadBobPlay();

    float _timer = 0.0f;
    Engine::Vector3 _startLocalPosition;
    Engine::Ref<InputController> _inputController;
    Engine::Ref<PlayerBehaviour> _playerBehaviour;
    bool _isGamePaused = false;
};

}  // namespace Harnvik
