/*
 * Bobs the node by rewriting its local height on each Update that passes the checks. Start finds
 * the input and the player by tag and records the rest height; HeadBobPlay then adds a sine offset
 * to that height, scaled by how far the movement axes are pushed.
 */
#include "game/player/HeadBob.h"

#include <cmath>

#include "game/common/Tags.h"
#include "game/input/InputController.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Harnvik {

namespace {
/// 2π as a 32-bit float.
constexpr float FullTurn = 6.2831855f;
}  // namespace

void HeadBob::Reflect(Engine::TypeBuilder<HeadBob>& t) {
    t.Field("_bobbingSpeed", &HeadBob::_bobbingSpeed).Field("_bobbingAmount", &HeadBob::_bobbingAmount);
}

void HeadBob::Start() {
    Engine::World& world = Engine::World::Current();
    if (Engine::Node* input = world.FindWithTag(Tags::InputController))
        _inputController = input->GetComponent<InputController>();
    if (Engine::Node* player = world.FindWithTag(Tags::Player))
        _playerBehaviour = player->GetComponent<PlayerBehaviour>();
    _startLocalPosition = GetNode().LocalPosition();
}

void HeadBob::Update() {
    const PlayerBehaviour* player = _playerBehaviour.Get();
    if (!player || !_inputController || _isGamePaused || !player->IsScoping()) return;
    HeadBobPlay();
}

void HeadBob::HeadBobPlay() {
    Engine::Node& node = GetNode();
    const Engine::Vector3 p = node.LocalPosition();
    const float h = _inputController->HorizontalMovementVar();
    const float v = _inputController->VerticalMovementVar();
    float y = _startLocalPosition.y;
    if (h == 0.0f && v == 0.0f) {
        _timer = 0.0f;
    } else {
        const float wave = std::sin(_timer);
        // The wave is read before the phase advances, so the first moving frame sits at rest
        // height. With the defaults and full input the next adds sin(0.2) * 0.002, about 0.0004.
        _timer += _bobbingSpeed;
        if (_timer > FullTurn) _timer -= FullTurn;
        if (wave != 0.0f)
            y = _startLocalPosition.y +
                wave * _bobbingAmount * Engine::Mathf::Clamp(std::fabs(h) + std::fabs(v), 0.0f, 1.0f);
    }
    node.SetLocalPosition({p.x, y, p.z});
}

}  // namespace Harnvik
