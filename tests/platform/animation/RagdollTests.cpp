/*
 * Checks that a soldier's physics bodies follow the animated bones while kinematic, fall once
 * released, and do not hold back the soldier's own character controller. The first test takes both
 * body layouts through the same course: stand, be moved, die. Dying takes two calls, one to stop
 * the animator and one to free the bodies.
 */
#include <string>
#include <vector>

#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/animation/SoldierFixture.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

class Ragdoll : public SoldierFixture {};

TEST_F(Ragdoll, BonesFollowTheAnimationUntilSwitchedToPhysics) {
    Ground();
    struct Case {
        bool perBone;
        std::size_t bodies;
    };
    for (const Case& c : {Case{false, 1u}, Case{true, 12u}}) {
        SCOPED_TRACE(c.perBone ? "a body per bone" : "one body");
        // The first soldier is moved to x = 1 and left lying there, so the second starts at 4 to
        // keep clear of it.
        const float x = c.perBone ? 4.0f : 0.0f;
        Animator* a = Soldier(Content("animation/enemy.json"), {x, 0, 0}, 0.0f, true,
                              c.perBone ? "PerBone" : "Single", c.perBone);
        const auto bodies = a->GetNode().GetComponentsInChildren<Rigidbody>();
        ASSERT_EQ(bodies.size(), c.bodies);
        // The layouts differ in their bodies, 1 or 12, but not in the number of colliders.
        EXPECT_EQ(a->GetNode().GetComponentsInChildren<Collider>().size(), 12u);
        Node* chest = a->GetBoneTransform(HumanBodyBones::Chest);
        Step(30);
        const float standing = chest->Position().y;
        EXPECT_GT(standing, 1.1f);
        for (Rigidbody* rb : bodies) EXPECT_TRUE(rb->isKinematic);

        // Moved by its node, the kinematic body goes along and keeps the pose.
        a->GetNode().SetPosition({x + 1.0f, 0, 0});
        Step(2);
        Rigidbody* hips = a->GetBoneTransform(HumanBodyBones::Hips)->GetComponent<Rigidbody>();
        EXPECT_LT(Vector3::Distance(hips->Position(), a->GetBoneTransform(HumanBodyBones::Hips)->Position()),
                  0.01f);
        EXPECT_NEAR(chest->Position().y, standing, 0.02f);

        // Death: the animator stops and physics takes the bodies.
        a->SetEnabled(false);
        Rigidbody::SetKinematicInChildren(a->GetNode(), false);
        Step(120);
        for (Rigidbody* rb : bodies) EXPECT_FALSE(rb->isKinematic);
        EXPECT_LT(chest->Position().y, 0.5f) << "the body should end up on the ground";
        EXPECT_GT(chest->Position().y, 0.0f) << "the ground holds it";
    }
}

TEST_F(Ragdoll, ASoldiersOwnBodiesDoNotBlockItsMover) {
    Animator* a = Soldier(Controller(R"({"layers": [{"name": "Base", "states": [
        {"name": "Walk", "clip": "Walk", "length": 1.0, "velocity": [0, 0, 1.5]}]}]})"),
                          {0, 0, 0}, 0.0f, true);
    auto* mover = a->GetNode().AddComponent<CharacterController>();
    mover->height = 1.8f;
    mover->radius = 0.3f;
    // Centred at half its height, the capsule spans y = 0 to 1.8 and so overlaps the soldier's own
    // colliders.
    mover->center = {0, 0.9f, 0};
    Step(60);
    // 60 frames are one second, so 1.5 m/s gives 1.5 m; a mover caught on its own bodies would
    // fall short.
    EXPECT_NEAR(a->GetNode().Position().z, 1.5f, 0.05f);
}

}  // namespace
}  // namespace HarnvikTest
