/*
 * Supplies the hit test that the base flight calls each physics tick, and settles what a hit does
 * to the player or to the bullet itself.
 */
#include "game/weapons/EnemyBullet.h"

#include "game/common/Tags.h"
#include "game/player/PlayerHP.h"
#include "game/player/PlayerHitMarker.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace Harnvik {

void EnemyBullet::Reflect(Engine::TypeBuilder<EnemyBullet>& t) {
    ReflectBullet(t);
    t.State("_masterOfBullet", &EnemyBullet::_masterOfBullet);
}

bool EnemyBullet::CollisionCheck() {
    Engine::Node& node = GetNode();
    const Engine::Vector3 position = node.Position();
    const float distance = Engine::Vector3::Distance(position, _newPos);
    // With no stretch to test there is no ray to cast; the bullet counts as having hit nothing
    // this tick.
    if (distance <= 0.0f) return false;

    Engine::RaycastHit hit;
    if (!CastAhead(distance, Engine::Physics::DefaultRaycastLayers, hit)) return false;
    _wasUsed = true;

    Engine::Node* target = hit.GetNode();
    // The tag and both components are looked up on the hit node itself, not on its parents. The
    // bullet is not removed in this branch; true makes the base skip the move, so it stays where
    // this tick began.
    if (target->CompareTag(Tags::Player)) {
        if (auto* health = target->GetComponent<PlayerHP>()) health->ApplyDamage(node);
        if (auto* marker = target->GetComponent<PlayerHitMarker>()) marker->ShowHitMarker(node);
    } else {
        Engine::World::Current().Destroy(&node);
    }
    return true;
}

}  // namespace Harnvik
