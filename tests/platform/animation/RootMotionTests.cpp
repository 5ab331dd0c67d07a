/*
 * Checks how the velocity and turn rate stored with a clip move the animator's node: directly when
 * it has no mover, through the character controller when it has one, and blended by weight in a
 * blend tree. The controllers are inline JSON with round speeds, so expected positions follow from
 * speed times time. The fixture sets up a physics world first, which the wall test needs for its
 * collisions.
 */
#include <string>

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/platform/animation/AnimationFixture.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

class RootMotion : public AnimationFixture {
protected:
    RootMotion() {
        RegisterPhysicsTypes();
        PhysicsWorld::Ensure(world);
    }
};

// Walks straight ahead at 2 m/s.
constexpr const char* kStride = R"({"layers": [{"name": "Base", "states": [
    {"name": "Walk", "clip": "Walk", "length": 1.0, "velocity": [0, 0, 2.0]}]}]})";

TEST_F(RootMotion, MovesANodeWithoutAMoverAlongItsOwnAxes) {
    Animator* a = Animated(Controller(kStride));
    a->GetNode().SetPosition({1, 0, 1});
    a->GetNode().SetEulerAngles({0, 90, 0});
    Step(60);
    const Vector3 p = a->GetNode().Position();
    // At yaw 90 the clip's forward axis points along world x, so one second at 2 m/s leads from x
    // = 1 to 3 while z stays at 1.
    EXPECT_NEAR(p.x, 3.0f, 1e-3f);
    EXPECT_NEAR(p.z, 1.0f, 1e-3f);
    EXPECT_NEAR(a->Velocity().x, 2.0f, 1e-4f);

    // Turns off the moving but not the measuring: the node stays at x = 3 while Velocity still
    // gives 2.
    a->applyRootMotion = false;
    Step(30);
    EXPECT_NEAR(a->GetNode().Position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(a->Velocity().x, 2.0f, 1e-4f) << "the motion is still reported";
}

TEST_F(RootMotion, GoesThroughTheCapsuleMoverSoAWallStopsIt) {
    // A wall whose near face is at z = 2.
    Node* wall = world.CreateNode("Wall");
    wall->SetPosition({0, 1, 2.5f});
    wall->AddComponent<BoxCollider>()->size = {6, 2, 1};

    Animator* a = Animated(Controller(kStride), "Walker");
    auto* mover = a->GetNode().AddComponent<CharacterController>();
    mover->height = 1.8f;
    mover->radius = 0.3f;
    mover->center = {0, 0.9f, 0};

    Step(30);  // half a second: 1 m, clear of the wall
    EXPECT_NEAR(a->GetNode().Position().z, 1.0f, 0.02f);
    Step(90);  // another 3 m asked for
    const float z = a->GetNode().Position().z;
    EXPECT_LT(z, 2.0f - 0.3f + 1e-3f) << "the capsule must not enter the wall";
    // The capsule's centre should stop one radius before the face, at z = 1.7. The skin width and
    // 5 cm are allowed as a gap.
    EXPECT_GT(z, 2.0f - 0.3f - mover->skinWidth - 0.05f) << "it should walk up to the wall";
    EXPECT_NEAR(a->GetNode().Position().x, 0.0f, 0.01f);
}

TEST_F(RootMotion, BlendsTheVelocitiesOfTheMotionsByTheirWeights) {
    Animator* a = Animated(Controller(R"({"parameters": [{"name": "Speed", "type": "float"}],
        "layers": [{"name": "Base", "states": [{"name": "Move", "blendTree": {"type": "1D", "parameter": "Speed", "motions": [
            {"clip": "Walk", "threshold": 0, "length": 1.0, "velocity": [0, 0, 1.5]},
            {"clip": "Run", "threshold": 1, "length": 0.7, "velocity": [0, 0, 4.5], "angularSpeed": 90}]}}]}]})"));
    a->SetFloat("Speed", 0.5f);
    a->speed = 2.0f;
    a->Advance(0.5f);
    // Speed 0.5 lies midway between the thresholds, so both motions weigh one half: (1.5 + 4.5) /
    // 2 = 3 m/s, doubled by the playback speed. The magnitude is compared because the node turns
    // during the step.
    EXPECT_NEAR(a->Velocity().Magnitude(), 2.0f * 3.0f, 1e-3f);
    // Half of 90 degrees per second, over 0.5 s at double speed, makes 45 degrees.
    EXPECT_NEAR(a->GetNode().EulerAngles().y, 45.0f, 0.01f);
    // The blended length sets the pace: 0.85 s at double speed.
    EXPECT_NEAR(a->CurrentNormalizedTime(), 1.0f / 0.85f, 1e-3f);
}

}  // namespace
}  // namespace HarnvikTest
