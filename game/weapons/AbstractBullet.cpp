/*
 * Flies a bullet along a fixed line, using the time since Awake and the position and direction
 * stored in Start. Each FixedUpdate sets the due point, lets the derived class test the way to it,
 * and moves the body only if that test reports no hit. CastAhead is the ray query offered to those
 * tests.
 */
#include "game/weapons/AbstractBullet.h"

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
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
    // Computed from the start rather than added up tick by tick, so rounding errors do not build
    // up: at speed 100, 0.05 s after the shot gives 5 along the path. It must come before
    // CollisionCheck, which reads _newPos.
    _newPos = _startingPosition + _startingAngle * (_startSpeed * elapsed);
    GetNode().LookAt(_newPos);
    if (!CollisionCheck()) _rigidbody->MovePosition(_newPos);
}

bool AbstractBullet::CastAhead(float distance, int layerMask, Engine::RaycastHit& hit) const {
    const Engine::Vector3 origin = GetNode().Position();
    if (!Engine::Physics::Raycast(origin, _startingAngle, hit, distance, layerMask)) return false;
    const Engine::Node* shooter = _shooter.Get();
    auto ownedByShooter = [shooter](const Engine::RaycastHit& h) {
        const Engine::Node* node = h.GetNode();
        return shooter && node && node->IsChildOf(*shooter);
    };
    if (!ownedByShooter(hit)) return true;
    // The first entry not owned by the shooter wins, so the result rests on the order of this
    // list. When none is left, `hit` still holds the shooter's collider; callers may read it only
    // after true.
    for (const Engine::RaycastHit& h :
         Engine::Physics::RaycastAll(origin, _startingAngle, distance, layerMask)) {
        if (ownedByShooter(h)) continue;
        hit = h;
        return true;
    }
    return false;
}

}  // namespace Harnvik
