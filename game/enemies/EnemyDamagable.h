#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Node;
}  // namespace Engine

namespace Harnvik {

class EnemyBehaviour;

/// One hit zone of an enemy's body (head, torso): a collider node inside the enemy's hierarchy,
/// on the layer "Enemy". Player bullets that hit it hand it their damage; the zone scales it by
/// its factor and forwards it, with the bullet's position, to the enemy on the hierarchy's root.
class EnemyDamagable : public Engine::Component {
public:
    /// Factor applied to bullet damage on this zone (0: the hit shows but hurts nothing).
    float _damageMultiplier = 1.0f;
    /// The enemy the zone belongs to; found on the root node before the first frame.
    Engine::Ref<EnemyBehaviour> _enemyScript;

    static void Reflect(Engine::TypeBuilder<EnemyDamagable>& t);

    /// A player bullet hit this zone: its damage × `_damageMultiplier` goes to the enemy, with the
    /// bullet's world position as the hit position. Called from the bullet's physics tick; a
    /// node without a bullet, or a zone without an enemy, changes nothing.
    void ApplyDamage(Engine::Node& bullet);

protected:
    /// Finds the enemy, tags the node "EnemyDamagable" (how bullets recognise zones) and checks
    /// its layer (a wrong layer is reported; the zone still works).
    void Start() override;
};

}  // namespace Harnvik
