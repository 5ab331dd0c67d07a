// The player of the play scene in a real window (under Xvfb), filmed from the side while a person
// stands, crouches, runs, reloads and throws with the keyboard and mouse: the gun is drawn in the
// hands in every pose. With HARNVIK_SCREENSHOT_DIR set, each pose is written there as
// player-<pose>.png (the README's pictures).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/camera/TPSCamera.h"
#include "game/common/GameTypes.h"
#include "game/enemies/EnemyBehaviour.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerBehaviour.h"
#include "game/weapons/PlayerWeapon.h"
#include "platform/EngineServices.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshParticles.h"
#include "platform/render/RenderService.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/scenes/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/DisplayCapture.h"
#include "tests/support/TempDataFolder.h"

namespace HarnvikTest {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class PlayerPoses : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = TestSupport::OpenTestWindow(kWidth, kHeight); }
    static void TearDownTestSuite() { window.reset(); }

    void SetUp() override {
        if (!window) GTEST_SKIP() << "no display (run under xvfb-run)";
        Engine::PlayerPrefs::SetString("CurrentLevel", "1");
        Harnvik::GameManager::deathtoll = 0;
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Screen::SetResolution(kWidth, kHeight, false);
        services = Engine::AddEngineServices(world, window, true);
    }

    /// Steps the frames of a replay; soldiers, also those the generators make on the way, stand
    /// down at once, so nothing shoots the player while it poses.
    void Run(const std::string& replay, int frames) {
        if (!replay.empty()) {
            ASSERT_TRUE(services.input->StartReplayFromText(replay, "poses.replay"));
        }
        for (int i = 0; i < frames; ++i) {
            for (Harnvik::EnemyBehaviour* enemy : world.FindComponents<Harnvik::EnemyBehaviour>())
                if (enemy->GetNode().ActiveSelf()) enemy->GetNode().SetActive(false);
            world.Step(1.0 / 60.0);
        }
    }

    /// Writes the frame (and, with HARNVIK_SCREENSHOT_DIR, keeps it as player-<pose>.png); checks
    /// that the gun's receiver is drawn where the camera math puts it, dark gunmetal.
    void Shoot(const std::string& pose, const Engine::Camera& camera, const Engine::Node& gunPart) {
        SCOPED_TRACE(pose);
        const auto image = TestSupport::CaptureFrame("player-" + pose, true);
        ASSERT_TRUE(image);
        const Engine::Vector3 at = camera.WorldToScreenPoint(gunPart.Position());
        ASSERT_GT(at.z, 0.0f);
        ASSERT_TRUE(at.x >= 0 && at.x < kWidth && at.y >= 0 && at.y < kHeight);
        const Engine::Color c = image->GetPixel(static_cast<int>(at.x), kHeight - 1 - static_cast<int>(at.y));
        EXPECT_LT(c.r + c.g + c.b, 0.6f) << "the gun, not the ground or the sky";
    }

    static std::shared_ptr<Engine::Window> window;
    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
};
std::shared_ptr<Engine::Window> PlayerPoses::window;

TEST_F(PlayerPoses, TheGunIsInTheHandsStandingCrouchedRunningReloadingAndThrowing) {
    Engine::LogCapture capture;  // the controls log their key guide
    ASSERT_TRUE(world.Scenes().LoadNow("play"));
    // Filmed in the open: the walls round the start come down, so the run has room ahead.
    for (Engine::Node* child : world.FindNode("World/Level")->Children())
        if (child->Name().rfind("StartCover", 0) == 0) child->SetActive(false);
    Engine::Node* playerNode = world.FindWithTag("Player");
    auto* player = playerNode->GetComponent<Harnvik::PlayerBehaviour>();
    const Harnvik::PlayerWeapon* rifle = player->CurrentWeaponBehaviour();
    ASSERT_NE(rifle, nullptr);
    const Engine::Node* receiver = rifle->GetNode().FindChild("Receiver");
    ASSERT_NE(receiver, nullptr);

    // The film camera rides beside the player, ahead of its right shoulder; the rig stops moving
    // it and the aim point stays ahead of the player at chest height.
    Engine::Camera* camera = Engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    world.FindNode("CameraRig")->GetComponent<Harnvik::TPSCamera>()->SetEnabled(false);
    Engine::Node& film = camera->GetNode();
    player->IKSettings().LookAt()->SetParent(playerNode, false);
    player->IKSettings().LookAt()->SetLocalPosition({0.0f, 1.3f, 20.0f});
    film.SetParent(playerNode, false);
    film.SetLocalPosition({2.1f, 1.45f, 1.9f});
    film.LookAt(playerNode->TransformPoint({0.0f, 1.05f, 0.1f}));
    camera->fieldOfView = 40.0f;

    Run("", 60);
    ASSERT_TRUE(player->IsAiming());
    Shoot("standing", *camera, *receiver);

    Run("F 1 key down C\nF 2 key up C\n", 50);
    ASSERT_TRUE(player->IsCrouching());
    Shoot("crouched", *camera, *receiver);

    Run("F 1 key down C\nF 2 key up C\nF 30 key down LeftShift\nF 30 key down W\n", 75);
    ASSERT_TRUE(player->IsRunning());
    Shoot("running", *camera, *receiver);

    Run("F 1 key up W\nF 1 key up LeftShift\nF 40 mouse down 0\nF 60 mouse up 0\nF 70 key down R\nF 71 key "
        "up R\n",
        110);
    ASSERT_TRUE(player->IsReloading());
    Shoot("reloading", *camera, *receiver);

    Run("", 150);
    ASSERT_FALSE(player->IsReloading());
    // Just before the release: the grenade high in the left hand, in front of the helmet.
    Run("F 1 key down G\nF 60 key up G\n", 84);
    ASSERT_TRUE(player->IsThrowingGrenade());
    Shoot("throwing", *camera, *receiver);
}

// Each shot throws a brass casing out of the gun's right side; it falls, bounces and lies on
// the ground beside the player. Casings are drawn only: no body joins the physics.
TEST_F(PlayerPoses, ShotsThrowCasingsOutToTheRightThatComeToRestOnTheGround) {
    Engine::LogCapture capture;
    ASSERT_TRUE(world.Scenes().LoadNow("play"));
    Engine::Node* playerNode = world.FindWithTag("Player");
    auto* player = playerNode->GetComponent<Harnvik::PlayerBehaviour>();
    const Harnvik::PlayerWeapon* rifle = player->CurrentWeaponBehaviour();
    ASSERT_NE(rifle, nullptr);
    Run("", 60);
    auto bodies = [&] {  // but bullets
        const auto all = world.FindComponents<Engine::Rigidbody>();
        return std::count_if(all.begin(), all.end(),
                             [](const Engine::Rigidbody* b) { return b->GetNode().Tag() != "PlayerBullet"; });
    };
    const auto before = bodies();
    const Engine::Vector3 feet = playerNode->Position();
    const Engine::Vector3 right = Engine::Camera::Main()->GetNode().Right();

    Run("F 1 mouse down 0\nF 2 mouse up 0\n", 3);
    auto* casings = world.GetService<Engine::MeshParticles>();
    ASSERT_NE(casings, nullptr);
    ASSERT_EQ(casings->Pieces().size(), 1u);
    const Engine::MeshParticles::Piece& casing = casings->Pieces()[0];
    EXPECT_GT(Engine::Vector3::Dot(casing.velocity, right), 1.0f) << "thrown to the right";
    EXPECT_GT(casing.position.y, feet.y + 0.8f) << "from the gun, at chest height";
    EXPECT_EQ(bodies(), before) << "no physics body";

    Run("", 120);
    ASSERT_EQ(casings->Pieces().size(), 1u);
    EXPECT_TRUE(casings->Pieces()[0].resting);
    EXPECT_NEAR(casings->Pieces()[0].position.y, feet.y + casing.restHeight, 0.05f) << "lying on the ground";
    const Engine::Vector3 off = casings->Pieces()[0].position - feet;
    EXPECT_GT(Engine::Vector3::Dot(off, right), 0.3f) << "beside the player, on the right";
    EXPECT_LT(off.Magnitude(), 3.0f);
}

}  // namespace
}  // namespace HarnvikTest
