/*
 * Turns a bullet hit on one body zone into damage for the whole enemy. Start looks up the enemy on
 * the hierarchy's root, and ApplyDamage later scales the bullet's damage and passes it on.
 */
#include "game/enemies/EnemyDamagable.h"

#include "game/common/Layers.h"
#include "game/common/Tags.h"
#include "game/enemies/EnemyBehaviour.h"
#include "game/weapons/AbstractBullet.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/physics/Physics.h"

namespace Harnvik {

void EnemyDamagable::Reflect(Engine::TypeBuilder<EnemyDamagable>& t) {
    t.Field("_damageMultiplier", &EnemyDamagable::_damageMultiplier)
        .Field("_enemyScript", &EnemyDamagable::_enemyScript);
}

void EnemyDamagable::Start() {
    Engine::Node& node = GetNode();
    // Replaces whatever _enemyScript held before, including a value set through Reflect.
    _enemyScript = node.Root()->GetComponent<EnemyBehaviour>();
    if (!_enemyScript)
        Engine::Log::Error("EnemyDamagable: no EnemyBehaviour on the root node '" + node.Root()->Name() +
                           "' of '" + node.Path() + "'; hits on this zone hurt nobody.");
    node.SetTag(Tags::EnemyDamagable);
    if (Engine::LayerMask::LayerToName(node.Layer()) != Layers::Enemy)
        Engine::Log::Error("EnemyDamagable: GameObject has to be layered as Enemy.");
}

void EnemyDamagable::ApplyDamage(Engine::Node& bullet) {
    const auto* shot = bullet.GetComponent<AbstractBullet>();
    if (!shot || !_enemyScript) return;
    // With a factor of 2.5, a bullet of 10 takes 25, more than the default 20 HP.
    _enemyScript->ApplyDamage(shot->Damage() * _damageMultiplier, bullet.Position());
}

}  // namespace Harnvik
