/*
 * Shifts a node against the rotation input while the player is scoping and puts it back when
 * scoping ends. Start records the rest position and finds the input and the player by tag;
 * LateUpdate does nothing until both are there. All offsets are measured from that recorded
 * position, so they do not add up over frames.
 */
#include "game/player/WeaponSway.h"

#include "game/common/Tags.h"
#include "game/input/InputController.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace Harnvik {

void WeaponSway::Reflect(Engine::TypeBuilder<WeaponSway>& t) {
    t.Field("_amount", &WeaponSway::_amount)
        .Field("_maxAmount", &WeaponSway::_maxAmount)
        .Field("_smooth", &WeaponSway::_smooth);
}

void WeaponSway::Start() {
    _initialPosition = GetNode().LocalPosition();
    Engine::World& world = Engine::World::Current();
    if (Engine::Node* input = world.FindWithTag(Tags::InputController))
        _inputController = input->GetComponent<InputController>();
    if (Engine::Node* player = world.FindWithTag(Tags::Player))
        _playerBehaviour = player->GetComponent<PlayerBehaviour>();
}

void WeaponSway::LateUpdate() {
    const PlayerBehaviour* player = _playerBehaviour.Get();
    if (!player || !_inputController) return;
    Engine::Node& node = GetNode();
    if (player->IsScoping()) {
        onceSet = false;
        // With the defaults, an input of 4 gives -0.02, while 10 would give -0.05 and is held at
        // -0.03.
        const float x = Engine::Mathf::Clamp(-_inputController->HorizontalRotationVar() * _amount,
                                             -_maxAmount, _maxAmount);
        const float y =
            Engine::Mathf::Clamp(-_inputController->VerticalRotationVar() * _amount, -_maxAmount, _maxAmount);
        const Engine::Vector3 target = _initialPosition + Engine::Vector3{x, y, 0.0f};
        const float dt = Engine::Time::DeltaTime();
        node.SetLocalPosition(
            Engine::Vector3::SmoothDamp(node.LocalPosition(), target, _currentVelocity, dt * _smooth, dt));
    } else if (!onceSet) {
        // The flag limits the snap to one write per scope closing, plus one on the first unscoped
        // frame.
        onceSet = true;
        node.SetLocalPosition(_initialPosition);
    }
}

}  // namespace Harnvik
