#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {
class AudioSource;
class MeshRenderer;
class ParticleSystem;
}  // namespace Engine

namespace Harnvik {

class WheelDrive;

/// A car that a grenade's blast can blow up, once: flames, the bang, the parking brake on every
/// wheel, and its paint burnt black. Bullets do not harm cars; the driver is not affected. An
/// exploded car can no longer be entered.
class VehicleHP : public Engine::Component {
public:
    static void Reflect(Engine::TypeBuilder<VehicleHP>& t);

    bool WasExplode() const { return _wasExplode; }
    /// Blows the car up; every later call does nothing.
    void Explode();

    // Designer values.
    Engine::Ref<Engine::AudioSource> _explosionSound;
    /// The burning wreck: played once when the car explodes (a looping effect keeps burning).
    Engine::Ref<Engine::ParticleSystem> _flameEffect;
    /// Painted `_burntColor` when the car explodes.
    std::vector<Engine::Ref<Engine::MeshRenderer>> _burntParts;
    Engine::Color _burntColor{0.09f, 0.08f, 0.07f, 1.0f};

protected:
    void Start() override;

private:
    Engine::Ref<WheelDrive> _wheelDrive;
    bool _wasExplode = false;
};

}  // namespace Harnvik
