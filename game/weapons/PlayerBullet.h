#pragma once

#include <memory>

#include "game/weapons/AbstractBullet.h"
#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

namespace Engine {
class Prefab;
}  // namespace Engine

namespace Harnvik {

/// The player's bullet. A hit pushes the body it meets along the path (10 × the bullet's kinetic
/// energy over the tick, as a continuous force at the hit point), then acts by the tag of what it
/// hit: a damage zone ("EnemyDamagable") takes the damage and the bullet stays frozen where it hit;
/// "Player" does nothing and freezes it too; "Ground", "Metal" and "Concrete" get an impact effect
/// (metal and concrete a bullet hole first) and the bullet is removed; any other tag only removes
/// it. A template or hole that is not set shows nothing.
class PlayerBullet : public AbstractBullet {
public:
    /// Layers the bullet can hit. Leave the enemies' base layer "EnemyBase" out, so the bullet
    /// passes an enemy's root collider and reaches its damage zones on the layer "Enemy".
    Engine::LayerMask _layerMask = Engine::Physics::DefaultRaycastLayers;
    /// The hole decal left on metal and concrete (parented to what was hit).
    std::shared_ptr<Engine::Prefab> _bulletHole;
    /// Seconds a bullet hole lasts.
    float _bulletHoleLifetime = 5.0f;
    /// Impact effects by surface; each must carry a ParticleSystem (checked on designer edit).
    std::shared_ptr<Engine::Prefab> _groundImpactTemplate;
    std::shared_ptr<Engine::Prefab> _metalImpactTemplate;
    std::shared_ptr<Engine::Prefab> _concreteImpactTemplate;
    /// The hole left on metal when metal should look different; unset: `_bulletHole` serves both.
    std::shared_ptr<Engine::Prefab> _metalBulletHole;

    static void Reflect(Engine::TypeBuilder<PlayerBullet>& t);

    /// True when a copy of `prefab` carries a ParticleSystem on its root or below. The answer is
    /// kept per template, which never changes once loaded, so checking the bullet template's
    /// fields on every shot builds nothing after the first.
    static bool HasParticleSystem(const std::shared_ptr<Engine::Prefab>& prefab);

protected:
    bool CollisionCheck() override;
    /// Clears each impact template that has no particle effect, with one error line each.
    void OnValidate() override;

private:
    /// An effect at the hit point, its up axis turned onto the surface normal; it goes when its
    /// particle effect's duration has passed.
    void CreateVisualImpactObject(const std::shared_ptr<Engine::Prefab>& impactTemplate,
                                  const Engine::RaycastHit& hit);
    /// A hole from `holeTemplate` at the hit point, normal-aligned, child of the node hit so it moves with
    /// it; it goes after `_bulletHoleLifetime` seconds (or with that node).
    void CreateBulletHole(const std::shared_ptr<Engine::Prefab>& holeTemplate, const Engine::RaycastHit& hit);
};

}  // namespace Harnvik
