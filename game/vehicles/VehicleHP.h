#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {
class AudioSource;
class MeshRenderer;
class Node;
class ParticleSystem;
}  // namespace Engine

namespace Harnvik {

class WheelDrive;

/// A car that a grenade's blast can blow up, once: a fireball, flames with a column of smoke, the
/// bang, a scorch mark on the ground under it, the parking brake on every wheel, and its paint
/// burnt black. Bullets do not harm cars; the driver is not affected. An
/// exploded car can no longer be entered.
class VehicleHP : public Engine::Component {
public:
    static void Reflect(Engine::TypeBuilder<VehicleHP>& t);

    bool WasExplode() const { return _wasExplode; }
    /// Blows the car up; every later call does nothing.
    void Explode();

    // Designer values.
    Engine::Ref<Engine::AudioSource> _explosionSound;
    /// The burning wreck: played, with every effect below it (the smoke), when the car explodes
    /// (a looping effect keeps burning).
    Engine::Ref<Engine::ParticleSystem> _flameEffect;
    /// The blast itself (fireball, flash, sparks; any effects below it): played once, in place.
    Engine::Ref<Engine::Node> _blastEffect;
    /// Metres across of the scorch mark left on the ground under the car; 0: none.
    float _scorchSize = 0.0f;
    /// Painted `_burntColor` when the car explodes.
    std::vector<Engine::Ref<Engine::MeshRenderer>> _burntParts;
    Engine::Color _burntColor{0.09f, 0.08f, 0.07f, 1.0f};

protected:
    void Start() override;

private:
    void LeaveScorchMark();
    Engine::Ref<WheelDrive> _wheelDrive;
    bool _wasExplode = false;
};

}  // namespace Harnvik
