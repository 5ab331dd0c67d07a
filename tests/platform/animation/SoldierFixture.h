#pragma once

#include <memory>
#include <string>

#include "platform/animation/SoldierRig.h"
#include "platform/core/Asset.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/platform/animation/AnimationFixture.h"

namespace HarnvikTest {

/// Soldiers (SoldierRig + Animator) in a world with real physics.
class SoldierFixture : public AnimationFixture {
protected:
    SoldierFixture() {
        Engine::RegisterPhysicsTypes();
        Engine::PhysicsWorld::Ensure(world);
    }

    Engine::Animator* Soldier(const std::shared_ptr<Engine::AnimatorController>& controller,
                              Engine::Vector3 position = {}, float yaw = 0.0f, bool ragdoll = false,
                              const std::string& name = "Soldier", bool ragdollPerBone = false) {
        // The rig builds itself when it wakes; the node is given its place first.
        auto detached = std::make_unique<Engine::Node>(name);
        detached->SetPosition(position);
        detached->SetEulerAngles({0.0f, yaw, 0.0f});
        auto* rig = detached->AddComponent<Engine::SoldierRig>();
        rig->rifle = true;
        rig->ragdoll = ragdoll;
        rig->ragdollPerBone = ragdollPerBone;
        auto* animator = detached->AddComponent<Engine::Animator>();
        animator->controller = controller;
        world.Attach(std::move(detached));
        return animator;
    }

    static std::shared_ptr<Engine::AnimatorController> Content(const std::string& path) {
        return Engine::Assets::Load<Engine::AnimatorController>(path);
    }

    /// A 40 x 1 x 40 slab whose top is at y = 0.
    void Ground() {
        Engine::Node* ground = world.CreateNode("Ground");
        ground->SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<Engine::BoxCollider>()->size = {40.0f, 1.0f, 40.0f};
    }
};

}  // namespace HarnvikTest
