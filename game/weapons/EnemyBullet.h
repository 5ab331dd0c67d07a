#pragma once

#include "game/weapons/AbstractBullet.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Node;
}  // namespace Engine

namespace Harnvik {

/// An enemy's bullet. Its ray tests every layer but the one rays ignore. A hit on the node tagged
/// "Player" takes the bullet's damage from the player's health and shows a hit marker toward the
/// gun that fired it (each only when that component is on the node); the bullet then stays frozen
/// where it hit. Anything else removes it at once, with no hole or effect.
class EnemyBullet : public AbstractBullet {
public:
    static void Reflect(Engine::TypeBuilder<EnemyBullet>& t);

    /// The node of the enemy gun that fired the bullet (set by that gun; read by the hit marker).
    Engine::Node* MasterOfBullet() const { return _masterOfBullet.Get(); }
    void SetMasterOfBullet(Engine::Node* master) { _masterOfBullet = master; }

protected:
    bool CollisionCheck() override;

private:
    Engine::Ref<Engine::Node> _masterOfBullet;
};

}  // namespace Harnvik
