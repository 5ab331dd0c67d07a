#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {
class AudioSource;
class Node;
class ParticleSystem;
class Prefab;
}  // namespace Engine

namespace Harnvik {

/// The enemy's gun: fires one bullet at a world point, then stays unready for the shot interval
/// (the timed call "CanShootTrue" re-arms it, on the scaled clock). The enemy reads the interval
/// to time its aim.
class EnemyWeapon : public Engine::Component {
public:
    // Designer values, in declaration order.
    std::shared_ptr<Engine::Prefab> _bulletTemplate;
    /// The muzzle: bullets appear here; it turns toward the target on every shot.
    Engine::Ref<Engine::Node> _bulletPosition;
    /// Seconds a fired bullet exists before it is removed.
    float _bulletLifeTime = 0.0f;
    /// Seconds after a shot before the weapon is ready again.
    float _shootFrequency = 0.0f;
    Engine::Ref<Engine::AudioSource> _fireSound;
    Engine::Ref<Engine::ParticleSystem> _fireEffect;

    static void Reflect(Engine::TypeBuilder<EnemyWeapon>& t);

    /// The shot interval in seconds.
    float ShootFrequency() const { return _shootFrequency; }
    /// True while the weapon is ready to fire.
    bool CanShoot() const { return _canShoot; }
    /// Fires one bullet toward `positionWhereToFire` when ready; an unready weapon ignores the
    /// call (no sound, no flash, no bullet). Returns the bullet node, or nullptr.
    Engine::Node* Fire(Engine::Vector3 positionWhereToFire);

private:
    void CanShootTrue();

    bool _canShoot = true;
    bool _reportedSetup = false;
};

}  // namespace Harnvik
