#pragma once

#include <cstddef>
#include <memory>

#include "platform/core/World.h"

namespace Engine {

class Collider;
class Rigidbody;
class WheelCollider;

/// The physics service of a World: one Bullet world holding every enabled collider, rigid body,
/// capsule mover and wheel of it. Each physics tick it reads static and kinematic placements from
/// their nodes, steps once by the fixed step, writes simulated bodies back to their nodes, and in
/// AfterPhysicsStep dispatches the trigger enter/exit pairs buffered during the step. The same
/// world serves the game, headless runs and tests. Stepping is deterministic: the same scene and
/// the same calls give bit-identical results.
class PhysicsWorld : public EngineService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    /// The current world's physics service, or nullptr.
    static PhysicsWorld* Get();
    /// The service of `world`, added when it has none (components do this when they wake).
    static PhysicsWorld& Ensure(World& world);

    void PhysicsStep(float fixedDeltaTime) override;
    void AfterPhysicsStep() override;
    void NodeRemoved(Node& node) override;

    /// Brings static and kinematic objects to their nodes' placement now.
    void SyncTransforms();
    /// Number of colliders and bodies in the Bullet world (diagnostics and tests).
    std::size_t ColliderCount() const;
    std::size_t BodyCount() const;

    struct Impl;
    /// The backend (used by the physics components' own sources only).
    Impl& Backend() { return *_impl; }

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
