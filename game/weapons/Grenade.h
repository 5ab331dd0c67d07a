#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {
class Node;
class Prefab;
class Text;
}  // namespace Engine

namespace Harnvik {

/// The hand grenade, on the root of the grenade template beside its rigid body and sphere
/// collider. From creation (in the hand, then in flight) it counts its fuse down on the game
/// clock and shows "Explode in N" on its label; in the first frame the time left is below 0 it
/// explodes: the effect and sound children are detached and played, every movable body in the
/// radius is pushed away, every enemy in it dies, every car in it explodes, a scorch mark is left
/// on the ground below, and the grenade is removed. The player is never harmed.
class Grenade : public Engine::Component {
public:
    // Designer values, in declaration order.
    /// Fuse in seconds from creation; it also holds the time left.
    float _delay = 5.0f;
    /// Blast radius in metres, for the push, the kills and the cars.
    float _explosionRadius = 5.0f;
    /// Strength of the push at the centre; it fades to nothing at the radius.
    float _explosionForce = 10.0f;
    /// A child with a particle effect (and any number of further effects below it): the fireball.
    Engine::Ref<Engine::Node> _explosionEffect;
    /// A child with a sound source: the bang.
    Engine::Ref<Engine::Node> _explosionSound;
    /// The label that shows the seconds left.
    Engine::Ref<Engine::Text> _text;
    /// Metres across of the scorch mark left on the ground under the blast (a decal lying on the
    /// ground); 0: none.
    float _scorchSize = 0.0f;
    /// Seconds the scorch mark stays; 0: until the decal pool needs its place.
    float _scorchLifetime = 30.0f;

    static void Reflect(Engine::TypeBuilder<Grenade>& t);

    /// Seconds left on the fuse (below 0 once it has gone off).
    float TimeLeft() const { return _delay; }
    bool HasExploded() const { return _exploded; }

protected:
    void Update() override;
    /// Clears an effect without a particle effect and a sound node without a sound source, one
    /// error line each.
    void OnValidate() override;

private:
    void Explode();
    void Blast(Engine::Vector3 centre);
    void LeaveScorchMark(Engine::Vector3 centre);

    bool _exploded = false;
};

}  // namespace Harnvik
