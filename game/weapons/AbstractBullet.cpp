#include "game/weapons/AbstractBullet.h"

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace Harnvik {

void AbstractBullet::Awake() { _shootTime = Engine::Time::SinceStart(); }

void AbstractBullet::Start() {
    Engine::Node& node = GetNode();
    _rigidbody = node.GetComponent<Engine::Rigidbody>();
    if (_rigidbody) {
        _rigidbody->isKinematic = true;
    } else {
        Engine::Log::Error(TypeName() + ": bullet '" + node.Name() +
                           "' has to have a Rigidbody; it will not fly.");
    }
    if (auto* collider = node.GetComponent<Engine::Collider>()) collider->isTrigger = true;

    _startingPosition = node.Position();
    _startingAngle = node.Forward();
    _newPos = _startingPosition;
}

void AbstractBullet::FixedUpdate() {
    if (!_rigidbody || !_rigidbody->isKinematic || _wasUsed) return;

    const float elapsed = Engine::Time::SinceStart() - _shootTime;
    _newPos = _startingPosition + _startingAngle * (_startSpeed * elapsed);
    GetNode().LookAt(_newPos);
    if (!CollisionCheck()) _rigidbody->MovePosition(_newPos);
}

}  // namespace Harnvik
