// Aim from the hands: the aim point rides on the camera, so the torso and the gun in the hands
// pitch with the view and a shot with nothing under the crosshair flies along it; a gun poked
// into or through a wall shoots from where it meets the wall.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/animation/HumanBones.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/scenes/SceneManager.h"
#include "tests/game/aim/AimFixture.h"
#include "tests/support/Decals.h"

using Engine::Vector3;

namespace HarnvikTest {
namespace {

/// Elevation of a direction above the horizon, degrees.
float Elevation(Vector3 v) { return std::asin(v.Normalized().y) * Engine::Mathf::Rad2Deg; }

/// The newest node of that name in the world (bullets are roots), or nullptr.
Engine::Node* Newest(Engine::World& world, const std::string& name) {
    Engine::Node* found = nullptr;
    for (const auto& node : world.Roots())
        if (node->Name() == name) found = node.get();
    return found;
}

class ViewAim : public AimYard {
protected:
    /// Moves the mouse by `pixels` upwards (negative: down) and lets the view settle.
    void Look(int pixels) {
        Replay("F 1 mouse move 0 " + std::to_string(pixels) + "\n");
        Steps(40);
    }
};

// Looking up, level and down: the spine's forward takes the camera's elevation, and the rifle in
// the hands tilts with it.
TEST_F(ViewAim, TorsoAndGunPitchWithTheView) {
    Build();
    ArmRifle();
    Settle();
    Engine::Node* spine = animator->GetBoneTransform(Engine::HumanBodyBones::Spine);
    ASSERT_NE(spine, nullptr);
    for (const int pixels : {60, -60, -40}) {  // 24 degrees up, back to level, 16 degrees down
        SCOPED_TRACE(pixels);
        Look(pixels);
        ASSERT_TRUE(player->IsAiming());
        const float view = Elevation(cameraNode->Forward());
        EXPECT_NEAR(Elevation(spine->Forward()), view, 0.5f);
        EXPECT_NEAR(Elevation(rifle->GetNode().Forward()), view, 3.0f);
    }
}

// Nothing under the crosshair (the sky): the bullet leaves along the camera's forward.
TEST_F(ViewAim, ASkyShotFliesAlongTheView) {
    Build();
    ArmRifle();
    Settle();
    Look(60);
    input = root->FindChild("InputController")->GetComponent<Harnvik::InputController>();
    ASSERT_EQ(input->PositionWhereToFire(), Vector3::Zero()) << "the crosshair is on the sky";
    const Vector3 view = cameraNode->Forward();
    Replay("F 1 mouse down 0\n");
    Steps(1);
    const Engine::Node* shot = Newest(world, "TestBullet");
    ASSERT_NE(shot, nullptr);
    EXPECT_LT(Vector3::Angle(shot->Forward(), view), 0.1f);
}

struct WallCase {
    const char* name;
    float gap;  // from the capsule's surface to the wall's face
    float thickness;
    bool pistol;
};
void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

class WallShot : public AimYard, public ::testing::WithParamInterface<WallCase> {};

// A shot at the face of a concrete wall in front makes a hole in that face: also with the player
// touching it, the rifle's muzzle inside the wall or through it and out the far side.
TEST_P(WallShot, HolesTheFaceTowardThePlayer) {
    const WallCase c = GetParam();
    const float face = 0.45f + c.gap;
    BuildAim(R"(, { "name": "Wall", "tag": "Concrete", "position": [0, 1.5, )" +
             std::to_string(face + c.thickness * 0.5f) +
             R"(], "components": [{ "type": "BoxCollider", "size": [4, 3, )" + std::to_string(c.thickness) +
             "] }] }");
    Settle();
    if (c.pistol) Tap("Alpha2");
    Harnvik::PlayerWeapon* gun = c.pistol ? pistol : rifle;
    ASSERT_EQ(player->CurrentWeaponBehaviour(), gun);
    Engine::Node* wall = root->FindChild("Wall");
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(TestSupport::ShownDecals(world, wall).size(), 0u);
    Replay("F 1 mouse down 0\nF 2 mouse up 0\n");
    Steps(10);
    ASSERT_EQ(gun->BulletsInMag(), gun->MagCapacity() - 1);
    const auto holes = TestSupport::ShownDecals(world, wall);
    ASSERT_EQ(holes.size(), 1u) << "one hole in the wall";
    EXPECT_NEAR(holes[0].centre.z, face, 0.01f) << "on the face toward the player";
}

INSTANTIATE_TEST_SUITE_P(Guns, WallShot,
                         ::testing::Values(WallCase{"TouchingRifle", 0.01f, 0.4f, false},
                                           WallCase{"TouchingThinWallRifle", 0.01f, 0.1f, false},
                                           WallCase{"TouchingThickWallRifle", 0.01f, 1.5f, false},
                                           WallCase{"TouchingPistol", 0.01f, 0.4f, true},
                                           WallCase{"CloseRifle", 0.25f, 0.4f, false},
                                           WallCase{"FarRifle", 3.0f, 0.4f, false}),
                         [](const ::testing::TestParamInfo<WallCase>& c) {
                             return std::string(c.param.name);
                         });

class SceneAimPoint : public PlayerYard, public ::testing::WithParamInterface<const char*> {};

// The scenes that hold the player give it an aim point far along their main camera's view.
TEST_P(SceneAimPoint, RidesFarAlongTheMainCamerasView) {
    Engine::LogCapture capture;  // the controls log their key guide
    ASSERT_TRUE(world.Scenes().LoadNow(GetParam()));
    Steps(2);
    const auto* scenePlayer = world.FindWithTag("Player")->GetComponent<Harnvik::PlayerBehaviour>();
    const Engine::Camera* main = Engine::Camera::Main();
    ASSERT_TRUE(scenePlayer && main);
    const Engine::Node* lookAt = scenePlayer->IKSettings().LookAt();
    ASSERT_NE(lookAt, nullptr);
    EXPECT_TRUE(lookAt->IsChildOf(main->GetNode()));
    const Vector3 ahead = main->GetNode().InverseTransformPoint(lookAt->Position());
    EXPECT_GT(ahead.z, 500.0f);
    EXPECT_LT(Vector3(ahead.x, ahead.y, 0.0f).Magnitude(), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneAimPoint, ::testing::Values("play", "yard"),
                         [](const ::testing::TestParamInfo<const char*>& c) { return std::string(c.param); });

}  // namespace
}  // namespace HarnvikTest
