/*
 * Gives each physics test a fresh world with its physics service attached, plus helpers that place
 * box and sphere colliders and advance time. Tests create nodes, call Step, and then query the
 * world or the service.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace HarnvikTest {

/// A world with a real physics service and helpers that place colliders.
class PhysicsFixture : public ::testing::Test {
protected:
    Engine::World world;
    // Points at the service obtained for `world` and does not own it, so it must not be used after
    // that world is gone.
    Engine::PhysicsWorld* physics = nullptr;

    PhysicsFixture() {
        // This runs again for each test in the process, so registration has to tolerate repeats.
        Engine::RegisterPhysicsTypes();
        physics = &Engine::PhysicsWorld::Ensure(world);
    }

    Engine::Node* Box(const std::string& name, Engine::Vector3 position, Engine::Vector3 size, int layer = 0,
                      bool trigger = false) {
        Engine::Node* n = world.CreateNode(name);
        n->SetPosition(position);
        n->SetLayer(layer);
        auto* box = n->AddComponent<Engine::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return n;
    }

    Engine::Node* Sphere(const std::string& name, Engine::Vector3 position, float radius, int layer = 0) {
        Engine::Node* n = world.CreateNode(name);
        n->SetPosition(position);
        n->SetLayer(layer);
        n->AddComponent<Engine::SphereCollider>()->radius = radius;
        return n;
    }

    /// A 40 x 1 x 40 slab whose top is at y = 0.
    Engine::Node* Ground() { return Box("Ground", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f}); }

    // Each frame is 0.02 s, so Step(150) simulates 3 s.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(0.02);
    }
};

}  // namespace HarnvikTest
