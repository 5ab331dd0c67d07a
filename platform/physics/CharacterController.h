#pragma once

#include <cstdint>

#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/physics/Collider.h"

namespace Engine {

/// What a CharacterController::Move touched, as bit flags.
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr bool Any(CollisionFlags f) { return f != CollisionFlags::None; }

/// The capsule mover: an upright capsule that code moves with Move; it slides along what it meets,
/// climbs steps up to `stepOffset`, does not walk up slopes steeper than `slopeLimit`, and is not
/// pushed by the solver. It is also a collider (casts hit it; other bodies meet it while
/// `detectCollisions` is on). Height, radius and centre may change at any time (crouching).
class CharacterController : public Collider {
public:
    /// Capsule height end to end, and radius, in metres; `center` is node-local.
    float height = 2.0f;
    float radius = 0.5f;
    Vector3 center;
    /// Highest ledge it climbs without jumping, in metres.
    float stepOffset = 0.3f;
    /// Steepest walkable slope, in degrees.
    float slopeLimit = 45.0f;
    /// Gap kept between the capsule and what it touches.
    float skinWidth = 0.08f;
    /// Moves shorter than this are skipped.
    float minMoveDistance = 0.001f;
    /// Off: other bodies and movers pass through it (it still stops at static geometry and casts
    /// still see it).
    bool detectCollisions = true;

    static void Reflect(TypeBuilder<CharacterController>& t);

    /// Moves the capsule by `motion` (world metres) at once and moves the node with it. A disabled
    /// controller (or one on an inactive node) does not move and returns None.
    CollisionFlags Move(Vector3 motion);
    /// Moves at `speed` m/s horizontally for this frame's delta time, with gravity; true when grounded.
    bool SimpleMove(Vector3 speed);
    /// Whether the lower part of the capsule touched something during the last Move.
    bool IsGrounded() const { return _grounded; }
    /// The motion of the last Move divided by the delta time of the frame (or tick) it ran in.
    Vector3 Velocity() const { return _velocity; }
    CollisionFlags Flags() const { return _flags; }

private:
    bool _grounded = false;
    Vector3 _velocity;
    Vector3 _fallVelocity;  // SimpleMove's own gravity
    CollisionFlags _flags = CollisionFlags::None;
};

}  // namespace Engine
