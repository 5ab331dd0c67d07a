#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Quaternion.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

class CapsuleMover : public PhysicsFixture {
protected:
    CharacterController* Player(Vector3 feet) {
        Node* n = world.CreateNode("Player");
        n->SetPosition(feet + Vector3{0, 1.0f, 0});  // node at the capsule's middle
        return n->AddComponent<CharacterController>();
    }
    // Walks `steps` frames of `perFrame` metres with a little gravity, as gameplay does.
    void Walk(CharacterController* cc, Vector3 perFrame, int steps) {
        for (int i = 0; i < steps; ++i) {
            cc->Move(perFrame + Vector3{0, -0.05f, 0});
            Step();
        }
    }
    float Feet(CharacterController* cc) { return cc->GetNode().Position().y - 1.0f; }
};

TEST_F(CapsuleMover, WalksOnFlatGroundAndIsGrounded) {
    Ground();
    CharacterController* cc = Player({0, 0.05f, 0});
    Walk(cc, {0, 0, 0.05f}, 60);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(cc->GetNode().Position().z, 3.0f, 0.01f);
    EXPECT_NEAR(Feet(cc), 0.0f, 0.03f);
    EXPECT_NEAR(cc->Velocity().z, 0.05f / 0.02f, 0.01f);
    // In the air nothing is below.
    cc->GetNode().SetPosition({0, 5, 0});
    EXPECT_FALSE(Any(cc->Move({0, -0.1f, 0}) & CollisionFlags::Below));
    EXPECT_FALSE(cc->IsGrounded());
}

TEST_F(CapsuleMover, StopsAndSlidesAtAWall) {
    Ground();
    Box("Wall", {0, 1, 3}, {10, 2, 1});  // face at z = 2.5
    CharacterController* cc = Player({0, 0.02f, 0});
    Walk(cc, {0, 0, 0.1f}, 40);
    EXPECT_NEAR(cc->GetNode().Position().z, 2.0f, 0.03f);  // radius 0.5 before the face
    EXPECT_TRUE(Any(cc->Flags() & CollisionFlags::Sides));
    // Walking diagonally into it slides along x.
    const float x0 = cc->GetNode().Position().x;
    Walk(cc, {0.05f, 0, 0.05f}, 20);
    EXPECT_NEAR(cc->GetNode().Position().x - x0, 1.0f, 0.05f);
    EXPECT_NEAR(cc->GetNode().Position().z, 2.0f, 0.03f);
}

TEST_F(CapsuleMover, ClimbsStepsUpToTheStepOffsetOnly) {
    struct Case {
        float stepHeight;
        bool climbs;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.28f, true}, Case{0.45f, false}}) {
        SCOPED_TRACE(c.stepHeight);
        Engine::World local;
        PhysicsWorld::Ensure(local);
        Node* ground = local.CreateNode("Ground");
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {40, 1, 40};
        Node* step = local.CreateNode("Step");
        step->SetPosition({0, c.stepHeight * 0.5f, 5});  // near face at z = 3
        step->AddComponent<BoxCollider>()->size = {10, c.stepHeight, 4};
        Node* n = local.CreateNode("Player");
        n->SetPosition({0, 1.02f, 0});
        auto* cc = n->AddComponent<CharacterController>();
        for (int i = 0; i < 80; ++i) {
            cc->Move({0, -0.05f, 0.05f});
            local.Step(0.02);
        }
        const float z = n->Position().z, feet = n->Position().y - 1.0f;
        if (c.climbs) {
            EXPECT_GT(z, 3.5f);
            EXPECT_NEAR(feet, c.stepHeight, 0.04f);
        } else {
            EXPECT_NEAR(z, 2.5f, 0.05f);
            EXPECT_NEAR(feet, 0.0f, 0.04f);
        }
        world.MakeCurrent();
    }
}

TEST_F(CapsuleMover, WalksUpGentleSlopesNotSteepOnesAndStaysPut) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case c : {Case{25.0f, true}, Case{60.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        Engine::World local;
        PhysicsWorld::Ensure(local);
        Node* ground = local.CreateNode("Ground");
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {40, 1, 40};
        // A ramp rising toward +z from z = 2: a long box turned about x.
        Node* ramp = local.CreateNode("Ramp");
        const float a = c.degrees * Mathf::Deg2Rad;
        const float length = 20.0f;
        ramp->SetRotation(Quaternion::Euler(-c.degrees, 0, 0));
        ramp->SetPosition({0, std::sin(a) * length * 0.5f - 0.5f * std::cos(a),
                           2.0f + std::cos(a) * length * 0.5f + 0.5f * std::sin(a)});
        ramp->AddComponent<BoxCollider>()->size = {10, 1, length};
        Node* n = local.CreateNode("Player");
        n->SetPosition({0, 1.02f, 0});
        auto* cc = n->AddComponent<CharacterController>();
        for (int i = 0; i < 150; ++i) {
            cc->Move({0, -0.1f, 0.05f});
            local.Step(0.02);
        }
        const float feet = n->Position().y - 1.0f;
        if (c.climbs) {
            EXPECT_GT(feet, 1.5f);
            EXPECT_TRUE(cc->IsGrounded());
            // Standing on the slope with only gravity: it does not slide down.
            const Vector3 before = n->Position();
            for (int i = 0; i < 30; ++i) {
                cc->Move({0, -0.1f, 0});
                local.Step(0.02);
            }
            EXPECT_NEAR(Vector3::Distance(n->Position(), before), 0.0f, 0.02f);
            EXPECT_TRUE(cc->IsGrounded());
        } else {
            EXPECT_LT(feet, 0.35f);
        }
        world.MakeCurrent();
    }
}

TEST_F(CapsuleMover, CrouchResizeTakesEffectAndStandingUpUnderARoofIsPushedOut) {
    Ground();
    Box("Roof", {0, 1.9f, 3}, {4, 0.2f, 4});  // underside at 1.8
    CharacterController* cc = Player({0, 0.02f, 0});
    Step();
    // Standing (2 m) it cannot pass under the 1.8 m roof...
    Walk(cc, {0, 0, 0.05f}, 40);
    EXPECT_LT(cc->GetNode().Position().z, 1.0f);
    // ...crouched (1.2 m, centre lowered) it can.
    cc->height = 1.2f;
    cc->center = {0, -0.4f, 0};
    Walk(cc, {0, 0, 0.05f}, 60);
    EXPECT_GT(cc->GetNode().Position().z, 3.0f);
    EXPECT_NEAR(Feet(cc), 0.0f, 0.04f);
    // Casts see the crouched capsule's top at 1.2 m.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1.5f, cc->GetNode().Position().z}, {0, -1, 0}, hit, 5));
    EXPECT_EQ(hit.GetNode(), &cc->GetNode());
    EXPECT_NEAR(hit.point.y, 1.2f, 0.03f);
}

// A mover that stands still repeats its last result while nothing around it changes; each of
// these changes around it must still reach it.
TEST_F(CapsuleMover, AMoverStandingStillFollowsEveryChangeAroundIt) {
    Node* ground = Ground();
    CharacterController* cc = Player({0, 0.02f, 0});
    Walk(cc, {}, 30);
    const Vector3 settled = cc->GetNode().Position();
    EXPECT_NEAR(Feet(cc), 0.0f, 0.03f);
    Walk(cc, {}, 5);
    EXPECT_EQ(cc->GetNode().Position().y, settled.y);
    EXPECT_TRUE(cc->IsGrounded());

    // A trigger crate reaching into the capsule pushes nothing; made solid, it pushes it away.
    Node* crate = Box("Crate", {0.8f, 1, 0}, {1, 2, 1}, 0, true);
    Walk(cc, {}, 5);
    EXPECT_EQ(cc->GetNode().Position().x, settled.x);
    crate->GetComponent<BoxCollider>()->isTrigger = false;
    Walk(cc, {}, 5);
    EXPECT_NEAR(cc->GetNode().Position().x, -0.2f, 0.05f);

    // The ground rises under it: it rises with it.
    ground->SetPosition({0, -0.3f, 0});
    Walk(cc, {}, 5);
    EXPECT_NEAR(Feet(cc), 0.2f, 0.03f);

    // The layer matrix lets it through the ground: it falls.
    Physics::IgnoreLayerCollision(0, 0, true);
    Walk(cc, {}, 5);
    Physics::IgnoreLayerCollision(0, 0, false);
    EXPECT_LT(Feet(cc), 0.0f);
}

TEST_F(CapsuleMover, CollisionsOffLetsBodiesPassAndDisabledMoverStaysPut) {
    Ground();
    CharacterController* cc = Player({0, 0.02f, 0});
    Node* ball = Sphere("Ball", {0, 4, 0}, 0.3f);
    auto* rb = ball->AddComponent<Rigidbody>();
    cc->detectCollisions = false;
    Step(100);
    EXPECT_LT(ball->Position().y, 0.5f);  // fell through the mover to the ground
    cc->SetEnabled(false);
    const Vector3 before = cc->GetNode().Position();
    EXPECT_EQ(cc->Move({0, 0, 1}), CollisionFlags::None);
    EXPECT_EQ(cc->GetNode().Position(), before);
    (void)rb;
}

TEST_F(CapsuleMover, IgnoresColliderOnItsOwnNodeAndSubtree) {
    Ground();
    CharacterController* cc = Player({0, 0.02f, 0});
    Node& n = cc->GetNode();
    n.AddComponent<CapsuleCollider>();  // as enemies carry one beside the mover
    Node* hand = world.CreateNode("Hand", &n);
    hand->SetLocalPosition({0, 0, 0.3f});
    hand->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    Walk(cc, {0, 0, 0.05f}, 20);
    EXPECT_NEAR(n.Position().z, 1.0f, 0.02f);
}

}  // namespace
}  // namespace HarnvikTest
