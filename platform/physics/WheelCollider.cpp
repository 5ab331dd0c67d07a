/*
 * Component side of a vehicle wheel: it registers with the physics world when enabled and reports
 * pose, ground contact and load. Its record leads to the owning body, whose vehicle is shared by
 * the wheels on it. Pose and load come from that vehicle when it exists and are otherwise worked
 * out from the fields and the node tree, while contact and spin are read from _state.
 */
#include "platform/physics/WheelCollider.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

namespace Engine {

using namespace PhysicsDetail;

void JointSpring::Reflect(TypeBuilder<JointSpring>& t) {
    t.Field("spring", &JointSpring::spring)
        .Field("damper", &JointSpring::damper)
        .Field("targetPosition", &JointSpring::targetPosition);
}

void WheelFrictionCurve::Reflect(TypeBuilder<WheelFrictionCurve>& t) {
    t.Field("extremumSlip", &WheelFrictionCurve::extremumSlip)
        .Field("extremumValue", &WheelFrictionCurve::extremumValue)
        .Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
        .Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
        .Field("stiffness", &WheelFrictionCurve::stiffness);
}

float WheelFrictionCurve::Evaluate(float slip) const {
    slip = std::fabs(slip);
    // Without a rising part the curve is flat at extremumValue for any slip, which also avoids
    // dividing by zero below.
    if (extremumSlip <= 0.0f) return extremumValue;
    if (slip <= extremumSlip) return extremumValue * slip / extremumSlip;
    if (slip >= asymptoteSlip || asymptoteSlip <= extremumSlip) return asymptoteValue;
    // The return above leaves only slips strictly between the two points, so the divisor is
    // positive and t lies between 0 and 1.
    const float t = (slip - extremumSlip) / (asymptoteSlip - extremumSlip);
    return extremumValue + (asymptoteValue - extremumValue) * t;
}

void WheelCollider::Reflect(TypeBuilder<WheelCollider>& t) {
    t.Field("mass", &WheelCollider::mass)
        .Field("radius", &WheelCollider::radius)
        .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
        .Field("suspensionDistance", &WheelCollider::suspensionDistance)
        .Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance)
        .Field("center", &WheelCollider::center)
        .Field("suspensionSpring", &WheelCollider::suspensionSpring)
        .Field("forwardFriction", &WheelCollider::forwardFriction)
        .Field("sidewaysFriction", &WheelCollider::sidewaysFriction)
        .Field("motorTorque", &WheelCollider::motorTorque)
        .Field("brakeTorque", &WheelCollider::brakeTorque)
        .Field("steerAngle", &WheelCollider::steerAngle)
        .State("isGrounded", &WheelCollider::IsGrounded)
        .State("rpm", &WheelCollider::Rpm);
}

WheelCollider::~WheelCollider() {
    // The record carries its own impl pointer, so removal does not have to look up the world.
    if (auto* r = static_cast<WheelRecord*>(_record)) r->impl->RemoveWheel(*this);
}

void WheelCollider::OnEnable() {
    World* w = GetNode().GetWorld();
    if (!w) return;
    // This only reports: the wheel is registered either way. A body that is present but not yet
    // enabled also triggers the message, because the search skips disabled ones.
    if (!AttachedRigidbody())
        Log::Error("WheelCollider: node '" + GetNode().Name() +
                   "' has no rigid body on it or above it; the wheel does nothing.");
    PhysicsWorld::Ensure(*w).Backend().AddWheel(*this);
}

void WheelCollider::OnDisable() {
    if (auto* r = static_cast<WheelRecord*>(_record)) r->impl->RemoveWheel(*this);
}

void WheelCollider::OnDestroy() {
    if (auto* r = static_cast<WheelRecord*>(_record)) r->impl->RemoveWheel(*this);
}

Rigidbody* WheelCollider::AttachedRigidbody() const {
    // The nearest enabled body wins, starting at the wheel's own node; a disabled one is passed
    // over and the search goes on upwards.
    for (const Node* n = NodePtr(); n; n = n->Parent())
        if (auto* rb = n->GetComponent<Rigidbody>(); rb && rb->Enabled()) return rb;
    return nullptr;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const auto* r = static_cast<const WheelRecord*>(_record);
    // Each link may be absent, and a negative index means the wheel has no slot in the Bullet
    // vehicle, so all are tested before the lookup.
    if (r && r->owner && r->owner->vehicle && r->owner->vehicle->vehicle && r->index >= 0) {
        const btTransform& t = r->owner->vehicle->vehicle->getWheelInfo(r->index).m_worldTransform;
        position = FromBt(t.getOrigin());
        rotation = FromBt(t.getRotation()).Normalized();
        return;
    }
    // Not simulated: the wheel hangs at its spring's target, unturned.
    const Node& n = GetNode();
    // A target of 1 means no drop and 0 the full travel: distance 0.3 with target 0.5 hangs 0.15
    // below the centre. A negative distance counts as 0.
    const float drop =
        std::max(suspensionDistance, 0.0f) * (1.0f - Mathf::Clamp01(suspensionSpring.targetPosition));
    // Centre and drop are turned by the node's rotation, so a tilted car's wheel hangs along the
    // car's own down. Node scale is not applied.
    position = n.Position() + n.Rotation() * (center - Vector3::Up() * drop);
    // Multiplying on the right steers about the node's own up axis, not the world's.
    rotation = n.Rotation() * Quaternion::AngleAxis(steerAngle, Vector3::Up());
}

bool WheelCollider::IsGrounded() const { return _state.grounded; }

float WheelCollider::Compression() const { return _state.compression; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    // When the wheel is off the ground, the caller's hit is left as it was.
    if (!_state.grounded) return false;
    hit = _state.hit;
    return true;
}

// Converts radians per second to turns per minute: 10 rad/s is about 95.5 rpm.
float WheelCollider::Rpm() const { return _state.angularVelocity * 60.0f / (2.0f * Mathf::PI); }

float WheelCollider::SprungMass() const {
    const auto* r = static_cast<const WheelRecord*>(_record);
    // The share is equal whatever the wheel's position: 1200 kg on four wheels gives 300 each. The
    // empty test prevents a division by zero.
    if (r && r->owner && r->owner->vehicle && !r->owner->vehicle->wheels.empty())
        return r->owner->mass / static_cast<float>(r->owner->vehicle->wheels.size());
    // Not simulated yet: the car's wheels share its mass all the same.
    const Rigidbody* rb = AttachedRigidbody();
    if (!rb) return 0.0f;
    // Passing true counts wheels under inactive nodes too, so the share does not change as they
    // are switched on and off.
    const auto count = rb->GetNode().GetComponentsInChildren<WheelCollider>(true).size();
    return rb->mass / static_cast<float>(std::max<std::size_t>(count, 1));
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                             int stepsAboveThreshold) {
    auto* r = static_cast<WheelRecord*>(_record);
    // The settings live on the owning body, so a call on one wheel applies to the whole car and
    // the last call wins. Before the wheel has a record and an owner the call is dropped, so make
    // it after enabling.
    if (!r || !r->owner) return;
    r->owner->substepThreshold = speedThreshold;
    // At least one substep is kept, whatever the caller passes.
    r->owner->substepsBelow = std::max(stepsBelowThreshold, 1);
    r->owner->substepsAbove = std::max(stepsAboveThreshold, 1);
}

int WheelCollider::VehicleSubstepsTaken() const {
    const auto* r = static_cast<const WheelRecord*>(_record);
    // Reads the body's shared count, so wheels of one car agree; 0 means there is no owner yet.
    return r && r->owner ? r->owner->substepsTaken : 0;
}

}  // namespace Engine
