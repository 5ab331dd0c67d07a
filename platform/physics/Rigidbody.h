#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {

class PhysicsWorld;

/// How AddForce and friends change a body's motion.
enum class ForceMode {
    Force,           ///< continuous force over one physics step: velocity += F / m * fixed step
    Acceleration,    ///< as Force, ignoring mass: velocity += F * fixed step
    Impulse,         ///< instant: velocity += F / m
    VelocityChange,  ///< instant, ignoring mass: velocity += F
};

/// A body moved by the physics solver (or, when kinematic, only by code). The colliders on its node
/// and on descendants without a rigid body of their own make up its shape; its centre of mass is
/// the node's origin. Forces and field changes are applied at the next physics tick; a simulated
/// body writes its node's placement after every tick, and moving the node by hand teleports it.
class Rigidbody : public Component {
public:
    /// Kilograms; values <= 0 log one error line and count as 1.
    float mass = 1.0f;
    /// Linear and angular drag: velocity is scaled by 1 / (1 + drag * step) per tick.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    /// Moved only by code (MovePosition, or moving its node); pushes simulated bodies it meets.
    bool isKinematic = false;
    /// Keeps the body from turning under contacts and torques.
    bool freezeRotation = false;

    static void Reflect(TypeBuilder<Rigidbody>& t);

    /// Velocity in m/s, world space, as of the last physics tick (or as last set).
    Vector3 Velocity() const;
    void SetVelocity(Vector3 velocity);
    /// Angular velocity in radians per second, world space.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 velocity);
    /// Where the physics world has the body (its node's placement between ticks).
    Vector3 Position() const;
    Quaternion Rotation() const;
    /// Velocity of the body at a world point, including its turning.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    /// Adds a force through the centre of mass, applied at the next physics tick.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// A force in the node's local axes.
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    /// A force at a world point: it also turns the body.
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    /// A push away from `explosionPosition` (lowered by `upwardsModifier` for the direction, so the
    /// push lifts): strength `explosionForce` at the centre, falling linearly to 0 at
    /// `explosionRadius` (measured to the body's centre of mass); nothing beyond it. A radius of 0
    /// pushes at full strength at any distance.
    void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    /// Moves the body to a world position at the next physics tick (kinematic: it sweeps there and
    /// pushes what it meets; simulated: it is placed there).
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    /// Stops simulating the body until something touches it or a force arrives.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    /// Sets isKinematic on every rigid body in the subtree of `root` (the node itself included);
    /// bodies under inactive nodes only with `includeInactive`. Ragdolls switch with it.
    static void SetKinematicInChildren(Node& root, bool kinematic, bool includeInactive = false);

    ~Rigidbody() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    struct Pending {
        Vector3 force, torque, impulse, angularImpulse;
        bool hasMove = false, hasTurn = false;
        Vector3 movePosition;
        Quaternion moveRotation;
        bool wake = false, sleep = false;
    };
    Pending _pending;
    Vector3 _velocity, _angularVelocity;  // mirror of the solver's values
    void* _record = nullptr;              // the physics world's bookkeeping for this body
};

}  // namespace Engine
