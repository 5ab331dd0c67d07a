/*
 * Script-facing side of a simulated body. Forces, impulses, moves and sleep requests only collect
 * in _pending for the next physics tick, while the velocity setters write to the Bullet body at
 * once and also to a mirror kept here. Getters prefer the Bullet body, found through _record, and
 * fall back to the mirror or the node when there is none, so they can be called before the body
 * exists.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {
// The header holds the record as void*, which keeps Bullet's types out of it. Null passes through
// the cast, so callers must test the result.
BodyRecord* RecordOf(const Rigidbody* rb, void* record) {
    (void)rb;
    return static_cast<BodyRecord*>(record);
}
}  // namespace

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("freezeRotation", &Rigidbody::freezeRotation)
        .State("velocity", &Rigidbody::Velocity);
}

Rigidbody::~Rigidbody() {
    // Removal goes through the record's own impl pointer, so it needs neither the node nor its
    // world.
    if (auto* b = RecordOf(this, _record)) b->impl->RemoveBody(*this, false);
}

void Rigidbody::OnEnable() {
    // A node outside a world registers nothing; the getters then answer from the mirror and the
    // node.
    if (World* w = GetNode().GetWorld()) PhysicsWorld::Ensure(*w).Backend().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (auto* b = RecordOf(this, _record)) b->impl->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
    if (auto* b = RecordOf(this, _record)) b->impl->RemoveBody(*this);
}

Vector3 Rigidbody::Velocity() const {
    const BodyRecord* b = RecordOf(this, _record);
    // The solver's value counts only while the body is in the Bullet world; otherwise the last
    // value set is returned.
    if (b && b->body && b->inWorld) return FromBt(b->body->getLinearVelocity());
    return _velocity;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    _velocity = velocity;
    BodyRecord* b = RecordOf(this, _record);
    // The mirror is written first, so a velocity set before the body exists is kept. A kinematic
    // body gets the mirror write only.
    if (b && b->body && !b->kinematic) {
        b->body->setLinearVelocity(ToBt(velocity));
        // Setting a velocity does not wake a sleeping Bullet body, so a non-zero one must activate
        // it. Zero is left out so that stopping a body does not wake it.
        if (velocity != Vector3::Zero()) b->body->activate(true);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    const BodyRecord* b = RecordOf(this, _record);
    if (b && b->body && b->inWorld) return FromBt(b->body->getAngularVelocity());
    return _angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
    _angularVelocity = velocity;
    BodyRecord* b = RecordOf(this, _record);
    if (b && b->body && !b->kinematic) {
        b->body->setAngularVelocity(ToBt(velocity));
        if (velocity != Vector3::Zero()) b->body->activate(true);
    }
}

Vector3 Rigidbody::Position() const {
    const BodyRecord* b = RecordOf(this, _record);
    if (b && b->body) return FromBt(b->body->getWorldTransform().getOrigin());
    return GetNode().Position();
}

Quaternion Rigidbody::Rotation() const {
    const BodyRecord* b = RecordOf(this, _record);
    if (b && b->body) return FromBt(b->body->getWorldTransform().getRotation());
    return GetNode().Rotation();
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    // Adds the turning part, angular velocity cross offset from the centre. Turning at 2 rad/s
    // about +Y, a point 1 m along +X gains 2 m/s along -Z.
    return Velocity() + Vector3::Cross(AngularVelocity(), worldPoint - Position());
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    // One NaN or infinite component drops the whole call; added to the running sum, it would spoil
    // every other force queued for the tick.
    if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) return;
    // The mass-independent modes are multiplied by mass here so that the later division cancels
    // it: at mass 4, an acceleration of 10 is queued as a force of 40. A mass of 0 or less counts
    // as 1.
    const float m = mass > 0.0f ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            _pending.force += force;
            break;
        case ForceMode::Acceleration:
            _pending.force += force * m;
            break;
        case ForceMode::Impulse:
            _pending.impulse += force;
            break;
        case ForceMode::VelocityChange:
            _pending.impulse += force * m;
            break;
    }
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(Rotation() * force, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!std::isfinite(torque.x) || !std::isfinite(torque.y) || !std::isfinite(torque.z)) return;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        _pending.torque += torque;
    else
        _pending.angularImpulse += torque;
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    AddForce(force, mode);
    // A force whose line passes through the centre gives no torque. Each call checks its own
    // input, so a non-finite position loses the torque but keeps the push.
    AddTorque(Vector3::Cross(position - Position(), force), mode);
}

void Rigidbody::AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    const Vector3 centre = Position();
    const float distance = Vector3::Distance(centre, explosionPosition);
    float strength = explosionForce;
    if (explosionRadius > 0.0f) {
        if (distance >= explosionRadius) return;
        // With force 100 and radius 10, a body 4 m away gets 100 * (1 - 0.4) = 60. The distance is
        // taken to the real explosion point, not the lowered one.
        strength = explosionForce * (1.0f - distance / explosionRadius);
    }
    // The push points from a centre lowered by upwardsModifier, so a positive value lifts.
    Vector3 dir = centre - (explosionPosition - Vector3::Up() * upwardsModifier);
    const float len = dir.Magnitude();
    // A body sitting on the lowered centre has no direction to be pushed in, so it goes straight
    // up instead of dividing by almost zero.
    dir = len > 1e-6f ? dir / len : Vector3::Up();
    AddForce(dir * strength, mode);
}

void Rigidbody::MovePosition(Vector3 position) {
    // Overwrites rather than adds: of several calls before a tick, the last one counts. The turn
    // has its own flag, so either can be requested alone.
    _pending.hasMove = true;
    _pending.movePosition = position;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    _pending.hasTurn = true;
    _pending.moveRotation = rotation.Normalized();
}

void Rigidbody::Sleep() {
    // Sleep and WakeUp clear each other's flag, so the later call wins.
    _pending.sleep = true;
    _pending.wake = false;
}

void Rigidbody::WakeUp() {
    _pending.wake = true;
    _pending.sleep = false;
}

bool Rigidbody::IsSleeping() const {
    const BodyRecord* b = RecordOf(this, _record);
    if (!b || !b->body || b->kinematic) return false;
    // Sleep is only queued, so this does not turn true on the call itself. A body that Bullet
    // merely considers ready for sleep still counts as awake.
    return b->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::SetKinematicInChildren(Node& root, bool kinematic, bool includeInactive) {
    // Changes the field alone; the flag in each body's record is not touched here.
    for (Rigidbody* rb : root.GetComponentsInChildren<Rigidbody>(includeInactive))
        rb->isKinematic = kinematic;
}

}  // namespace Engine
