#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {
class Node;
class Rigidbody;
struct RaycastHit;
}  // namespace Engine

namespace Harnvik {

/// A projectile that flies by itself on a straight line at constant speed. Its node carries a
/// rigid body (made kinematic) and a collider (made a trigger): only the flight moves it, and it
/// pushes nothing by touch. Every physics tick it computes where it is due from the closed formula
/// start + direction · speed · elapsed, tests the stretch ahead with the kind's hit test, and moves
/// there only when nothing was hit. Each tick's stretch starts where the previous one ended, so
/// nothing along the path is skipped however fast it flies. Once used (it hit something) it never
/// moves again; the gun's scheduled removal, or the hit itself, ends it.
class AbstractBullet : public Engine::Component {
public:
    /// The damage the bullet deals (read by the damage zone or the player's health on a hit).
    float Damage() const { return _damage; }
    /// Metres per second.
    float StartSpeed() const { return _startSpeed; }
    /// True once the bullet has hit something; it flies no further.
    bool WasUsed() const { return _wasUsed; }
    /// The root of whoever fired it (set by the gun): the bullet passes that node's own colliders
    /// (body capsule, damage zones, bones), so a shot that starts in front of a shooter who has
    /// not turned yet does not stop in the shooter.
    Engine::Node* Shooter() const { return _shooter.Get(); }
    void SetShooter(Engine::Node* shooter) { _shooter = shooter; }

    /// Designer fields and state of the base, for the Reflect of each kind.
    template <class T>
    static void ReflectBullet(Engine::TypeBuilder<T>& t) {
        t.Field("_startSpeed", static_cast<float T::*>(&AbstractBullet::_startSpeed))
            .Field("_damage", static_cast<float T::*>(&AbstractBullet::_damage))
            .State("_shootTime", static_cast<float T::*>(&AbstractBullet::_shootTime))
            .State("_wasUsed", static_cast<bool T::*>(&AbstractBullet::_wasUsed));
    }

protected:
    /// The flight clock starts when the bullet joins the world, that is when its gun fires it:
    /// its first physics tick then always lies after the shot, never before it.
    void Awake() override;
    /// Takes the node's body and collider into the flight's hands and fixes the start of the path
    /// where the gun placed and turned the node.
    void Start() override;
    /// One step of the flight (see the class comment).
    void FixedUpdate() override;

    /// The hit test of this tick over the stretch from the node's position to `_newPos`; true when
    /// the bullet hit something (it must then set `_wasUsed`). Runs inside the physics tick: it may
    /// create and schedule removal of nodes but must not step physics.
    virtual bool CollisionCheck() = 0;
    /// The nearest hit within `distance` along the flight from the node's position, against
    /// `layerMask`, leaving out the shooter's own colliders. One ray, and a second query only when
    /// the first met the shooter.
    bool CastAhead(float distance, int layerMask, Engine::RaycastHit& hit) const;

    /// The flight direction: the node's forward unit vector at the start.
    Engine::Vector3 _startingAngle;
    /// Where the bullet is due at the end of this tick.
    Engine::Vector3 _newPos;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    bool _wasUsed = false;

private:
    Engine::Ref<Engine::Node> _shooter;
    float _startSpeed = 0.0f;
    float _damage = 0.0f;
    float _shootTime = 0.0f;
    Engine::Vector3 _startingPosition;
};

}  // namespace Harnvik
