#pragma once

#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

/// A spring toward `targetPosition` (0 = fully extended, 1 = fully compressed) with stiffness
/// `spring` (N/m) and `damper` (N·s/m).
struct JointSpring {
    float spring = 35000.0f;
    float damper = 4500.0f;
    float targetPosition = 0.5f;
    static void Reflect(TypeBuilder<JointSpring>& t);
};

/// Tyre grip against slip: rises to (extremumSlip, extremumValue), falls to (asymptoteSlip,
/// asymptoteValue) and stays there; `stiffness` scales the whole curve.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;
    static void Reflect(TypeBuilder<WheelFrictionCurve>& t);
    /// Grip at a slip value (absolute), before stiffness.
    float Evaluate(float slip) const;
};

/// Where a wheel touches the ground, from the last physics tick.
struct WheelHit {
    Vector3 point;
    Vector3 normal;
    Vector3 forwardDir;
    Vector3 sidewaysDir;
    float force = 0.0f;  ///< suspension force, N
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    Collider* collider = nullptr;
};

/// One wheel of a car: a ray-cast suspension under the rigid body of an ancestor node (the car).
/// The wheel hangs along the car's down axis from the node's position (+ `center`); it pushes
/// the car up with its spring, drives it with `motorTorque`, brakes with `brakeTorque` and
/// turns by `steerAngle` degrees about the car's up axis. Values apply from the next tick. Under
/// the car's weight at rest the spring sits at `targetPosition` of its travel.
class WheelCollider : public Component {
public:
    float mass = 20.0f;
    float radius = 0.5f;
    /// Damping of the wheel's spin.
    float wheelDampingRate = 0.25f;
    /// Travel of the suspension, metres.
    float suspensionDistance = 0.3f;
    /// Height above the wheel's lowest point at which tyre forces act on the car (lower is
    /// more stable; 0 acts at the contact).
    float forceAppPointDistance = 0.0f;
    Vector3 center;
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    /// N·m, positive drives forward.
    float motorTorque = 0.0f;
    /// N·m, >= 0.
    float brakeTorque = 0.0f;
    /// Degrees about the car's up axis, positive turns right.
    float steerAngle = 0.0f;

    static void Reflect(TypeBuilder<WheelCollider>& t);

    /// World position and rotation of the wheel's centre, with suspension travel, steering and spin.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    /// True when the wheel touched the ground in the last tick.
    bool IsGrounded() const;
    /// False when not grounded.
    bool GetGroundHit(WheelHit& hit) const;
    /// Metres the spring is pushed in, from the last tick: 0 hanging free, up to suspensionDistance.
    float Compression() const;
    /// Spin in revolutions per minute.
    float Rpm() const;
    /// The part of the car's mass this wheel carries (car mass / number of its wheels).
    float SprungMass() const;
    /// The car this wheel belongs to, or nullptr (one error line when it has none).
    Rigidbody* AttachedRigidbody() const;
    /// Sub-step rule for the whole car: below `speedThreshold` m/s the wheels are stepped
    /// `stepsBelowThreshold` times per physics tick, above it `stepsAboveThreshold` times.
    /// Values below 1 count as 1. Default: 1 and 1 (no sub-steps).
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);
    /// How many times the car's wheels were stepped in the last physics tick (0 before any).
    int VehicleSubstepsTaken() const;

    ~WheelCollider() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    struct State {
        bool grounded = false;
        float compression = 0.0f;      // metres the spring is pushed in
        float spinAngle = 0.0f;        // degrees
        float angularVelocity = 0.0f;  // rad/s
        WheelHit hit;
    };
    State _state;
    void* _record = nullptr;
};

}  // namespace Engine
