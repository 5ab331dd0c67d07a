// The over-the-shoulder camera in the yard: look input through mouse replays, walls, the near
// plane and the player's own body, crouching.
#include <gtest/gtest.h>

#include "game/menus/OptionsStore.h"
#include "platform/core/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "tests/game/player/PlayerYardFixture.h"

using Engine::Mathf;
using Engine::Vector3;

namespace HarnvikTest {
namespace {

using Camera = PlayerYard;

float SignedPitch(const Engine::Node& node) { return Mathf::DeltaAngle(0.0f, node.EulerAngles().x); }

// Mouse Y is pixels x 0.1 x sensitivity 4: 500 px a frame asks for 200 degrees.
TEST_F(Camera, PitchHoldsAtItsLimitsAndTheBodyTurnsWithTheYaw) {
    Build();
    Steps(2);
    Replay("F 1 mouse move 0 -500\n");  // down
    Steps(90);
    EXPECT_NEAR(SignedPitch(*pivot), 70.0f, 0.05f);

    Replay("F 1 mouse move 0 500\nF 2 mouse move 0 500\n");  // up, far past the limit
    Steps(90);
    EXPECT_NEAR(SignedPitch(*pivot), -30.0f, 0.05f);

    Replay("F 1 mouse move 100 0\n");  // 40 degrees right
    Steps(90);
    EXPECT_NEAR(Mathf::DeltaAngle(40.0f, pivot->EulerAngles().y), 0.0f, 0.05f);
    EXPECT_NEAR(Mathf::DeltaAngle(pivot->EulerAngles().y, playerNode->EulerAngles().y), 0.0f, 1e-3f);
}

TEST_F(Camera, RigFollowsThePlayerWithoutLagAtTheDefaultRate) {
    Build();
    Settle();
    Replay("F 1 key down W\n");
    Steps(60);
    const Vector3 d = rig->Position() - playerNode->Position();
    EXPECT_LT(d.Magnitude(), 1e-4f);
}

// A wall behind the shoulder pulls the camera to the contact in the same frame; once the wall is
// gone it eases back out at the follow rate (6 per second here, so the easing shows).
TEST_F(Camera, WallPullsTheCameraInAtOnceAndItEasesBackOut) {
    Build("", R"({"_camPositionOffset": [0, 0, -3], "_wallLayers": 1, "_movementLerpSpeed": 6})");
    Settle();
    const Vector3 pivotAt = pivot->Position();
    ASSERT_NEAR(cameraNode->LocalPosition().z, -3.0f, 1e-3f);

    Engine::Node* wall = world.CreateNode("Wall");
    wall->SetPosition(pivotAt + Vector3{0.0f, 0.0f, -1.5f});
    wall->AddComponent<Engine::BoxCollider>()->size = {6.0f, 6.0f, 0.2f};
    Steps(1);
    // The sphere of radius 0.1 touches the wall's near face at 1.4 m: its centre stops at 1.3 m.
    EXPECT_NEAR(Vector3::Distance(cameraNode->Position(), pivot->Position()), 1.3f, 0.02f);

    world.DestroyImmediate(wall);
    const float before = cameraNode->LocalPosition().z;
    Steps(1);
    const float after = cameraNode->LocalPosition().z;
    EXPECT_NEAR(after, before + (-3.0f - before) * (6.0f / 60.0f), 1e-3f);
    Steps(120);
    EXPECT_NEAR(cameraNode->LocalPosition().z, -3.0f, 1e-3f);
}

// A wall at the shoulder stops the camera 0.1 m off it; the near plane must lie inside that
// sphere, or its corners reach through the wall and the screen shows what is behind it.
TEST_F(Camera, NearPlaneStaysOnThisSideOfAWallAtTheShoulder) {
    Build("", R"({"_camPositionOffset": [0.5, 0, -2.6], "_wallLayers": 1})");
    pivot->SetLocalPosition({0.0f, 1.6f, 0.0f});
    cameraNode->SetLocalPosition({0.5f, 0.0f, -2.6f});
    Engine::Node* wall = world.CreateNode("Wall");
    wall->SetPosition({0.46f + 0.2f, 1.5f, 0.0f});  // its face touches the capsule's right side
    wall->AddComponent<Engine::BoxCollider>()->size = {0.4f, 3.0f, 8.0f};
    Settle();
    auto* lens = cameraNode->GetComponent<Engine::Camera>();
    ASSERT_LT(cameraNode->LocalPosition().Magnitude(), 2.5f) << "the wall pulled the camera in";
    for (const Vector3 corner : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 1, 0}}) {
        SCOPED_TRACE(std::to_string(corner.x) + "," + std::to_string(corner.y));
        const Vector3 onNearPlane = lens->ViewportPointToRay(corner).origin;
        EXPECT_LE(Vector3::Distance(onNearPlane, cameraNode->Position()),
                  Harnvik::TPSCamera::kWallProbeRadius);
        EXPECT_FALSE(Engine::Physics::Linecast(cameraNode->Position(), onNearPlane))
            << "the plane is past the wall";
    }
}

// Backed into a wall the camera ends inside the player's capsule: the body is hidden, the gun in
// hand is not, and the body comes back once the camera is out again.
TEST_F(Camera, BodyHidesWhileTheCameraIsInsideIt) {
    Build();
    pivot->SetLocalPosition({0.0f, 1.6f, 0.0f});
    const auto bodyShown = [&] {
        int shown = 0;
        for (auto* r : playerNode->GetComponentsInChildren<Engine::MeshRenderer>())
            if (r->Enabled() && !r->GetNode().IsChildOf(rifle->GetNode())) ++shown;
        return shown;
    };
    const auto gunShown = [&] {
        int shown = 0;
        for (auto* r : rifle->GetNode().GetComponentsInChildren<Engine::MeshRenderer>())
            shown += r->Enabled();
        return shown;
    };
    Settle();
    const int body = bodyShown();
    const int gun = gunShown();
    ASSERT_GT(body, 0);  // the skinned body (and whatever else the player carries)
    ASSERT_GT(gun, 0);
    EXPECT_FALSE(camera->IsBodyHidden());

    Engine::Node* wall = world.CreateNode("Wall");
    wall->SetPosition({0.0f, 1.5f, -0.46f - 0.2f});  // against the player's back
    wall->AddComponent<Engine::BoxCollider>()->size = {6.0f, 3.0f, 0.4f};
    Steps(2);
    ASSERT_LT(Vector3::Distance(cameraNode->Position(), pivot->Position()), 0.45f);
    EXPECT_TRUE(camera->IsBodyHidden());
    EXPECT_EQ(bodyShown(), 0);
    EXPECT_EQ(gunShown(), gun);

    world.DestroyImmediate(wall);
    Steps(10);
    EXPECT_FALSE(camera->IsBodyHidden());
    EXPECT_EQ(bodyShown(), body);
}

TEST_F(Camera, ZeroLengthOffsetNeverHitsAWall) {
    Build("", R"({"_camPositionOffset": [0, 0, 0], "_wallLayers": -1})");
    Engine::Node* wall = world.CreateNode("Wall");
    wall->SetPosition({0.5f, 1.6f, -0.3f});
    wall->AddComponent<Engine::BoxCollider>()->size = {6.0f, 6.0f, 0.2f};
    Steps(30);
    EXPECT_LT(cameraNode->LocalPosition().Magnitude(), 1e-3f);
}

// Crouch and stand within a few frames: two pivot tasks run at once and the pivot still ends
// exactly where standing wants it.
TEST_F(Camera, QuickCrouchToggleLeavesThePivotExactlyAtTheLastGoal) {
    Build();
    Settle();
    const Vector3 start = camera->StartPivotPosition();
    Replay("F 1 key down C\nF 2 key up C\nF 4 key down C\nF 5 key up C\n");
    Steps(4);
    EXPECT_LT(pivot->LocalPosition().y, start.y - 0.01f);
    Steps(200);
    EXPECT_FALSE(player->IsCrouching());
    EXPECT_EQ(pivot->LocalPosition().x, start.x);
    EXPECT_EQ(pivot->LocalPosition().y, start.y);
    EXPECT_EQ(pivot->LocalPosition().z, start.z);
}

TEST_F(Camera, CrouchLowersThePivotByTheCrouchOffset) {
    Build();
    Settle();
    const Vector3 start = camera->StartPivotPosition();
    Replay("F 1 key down C\nF 2 key up C\n");
    Steps(200);
    EXPECT_EQ(pivot->LocalPosition().y, start.y - 0.4f);
}

// The rifle's scope is available: scoping moves the camera to its sight and narrows the view;
// closing it puts the camera back on the shoulder. The dead player's camera freezes.
TEST_F(Camera, ScopeMovesToTheSightAndZooms) {
    Build();
    Settle();
    player->ScopeOn();
    Steps(120);
    const Engine::Node* sight = Part("Rifle")->FindChild("Sight");
    EXPECT_LT(Vector3::Distance(cameraNode->Position(), sight->Position()), 1e-3f);
    EXPECT_NEAR(cameraNode->GetComponent<Engine::Camera>()->fieldOfView, 35.0f, 0.01f);

    player->ScopeOff();
    Steps(120);
    EXPECT_NEAR(cameraNode->LocalPosition().z, -3.0f, 1e-3f);
    EXPECT_NEAR(cameraNode->GetComponent<Engine::Camera>()->fieldOfView, 60.0f, 0.01f);

    player->Die();
    const Vector3 pivotEuler = pivot->EulerAngles();
    Replay("F 1 mouse move 100 0\n");
    Steps(10);
    EXPECT_EQ(pivot->EulerAngles().y, pivotEuler.y);
}

// The player's field of view holds from the first frame and after a scope; the scope keeps the
// weapon's own.
TEST_F(Camera, TheFieldOfViewOptionIsTheViewWhenNotScoping) {
    struct Reset {
        ~Reset() { Harnvik::OptionsStore::ResetForTests(); }
    } reset;
    Harnvik::OptionsStore::Current().fieldOfView = 90.0f;
    Build();
    Steps(1);
    const Engine::Camera* camera = cameraNode->GetComponent<Engine::Camera>();
    EXPECT_NEAR(camera->fieldOfView, 90.0f, 0.01f) << "at once, not eased in from the scene's 60";
    Settle();
    player->ScopeOn();
    Steps(120);
    EXPECT_NEAR(camera->fieldOfView, 35.0f, 0.01f);
    player->ScopeOff();
    Steps(120);
    EXPECT_NEAR(camera->fieldOfView, 90.0f, 0.01f);
}

TEST_F(Camera, MissingPlayerAndInputAreReportedOnce) {
    Engine::LogCapture capture;
    Engine::Node* lonely = world.CreateNode("LonelyRig");
    lonely->AddComponent<Harnvik::TPSCamera>();
    Steps(3);
    EXPECT_TRUE(capture.Contains("TPSCameraBehaviour: no playerBehaviour found in the game."));
    EXPECT_TRUE(capture.Contains("TPSCameraBehaviour: no inputController found in the game."));
    EXPECT_EQ(capture.Errors().size(), 2u);
}

}  // namespace
}  // namespace HarnvikTest
