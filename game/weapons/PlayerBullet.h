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
/// hit: a damage zone ("EnemyDamagable") takes the damage (the soldier bleeds) and the bullet stays frozen
/// where it hit; "Player" does nothing and freezes it too; anything else removes the bullet. What
/// a hit looks like follows the surface (ImpactMarks::SurfaceOf): concrete, wood and metal get a
/// bullet hole in the world's decal pool and their impact effect, ground its dust. A template
/// that is not set shows nothing.
class PlayerBullet : public AbstractBullet {
public:
    /// Layers the bullet can hit. Leave the enemies' base layer "EnemyBase" out, so the bullet
    /// passes an enemy's root collider and reaches its damage zones on the layer "Enemy".
    Engine::LayerMask _layerMask = Engine::Physics::DefaultRaycastLayers;
    /// Metres across of the hole left on concrete, wood and metal (shrunk near a box's edge); 0:
    /// no holes.
    float _bulletHoleSize = 0.0f;
    /// Seconds a bullet hole lasts; 0: until the decal pool needs its place.
    float _bulletHoleLifetime = 0.0f;
    /// Impact effects by surface; each must carry a ParticleSystem (checked on designer edit).
    /// Wood falls back to the concrete effect when it has none of its own.
    std::shared_ptr<Engine::Prefab> _groundImpactTemplate;
    std::shared_ptr<Engine::Prefab> _metalImpactTemplate;
    std::shared_ptr<Engine::Prefab> _concreteImpactTemplate;
    std::shared_ptr<Engine::Prefab> _woodImpactTemplate;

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
};

}  // namespace Harnvik
