// The test yard from content, played through device input: it loads cleanly, and a person can
// walk, run, turn, jump and crouch in it.
#include <gtest/gtest.h>

#include "game/camera/TPSCamera.h"
#include "game/common/GameTypes.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/EngineServices.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/scenes/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/TempDataFolder.h"

namespace {

class YardScene : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::PlayerPrefs::SetString("CurrentLevel", "1");
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Screen::SetResolution(1280, 720, false);
        services = Engine::AddEngineServices(world, nullptr, true);
    }
    void Run(const std::string& replay, int frames) {
        ASSERT_TRUE(services.input->StartReplayFromText(replay, "yard.replay"));
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
    }

    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
};

TEST_F(YardScene, LoadsCleanlyAndThePlayerWalksRunsTurnsJumpsAndCrouches) {
    Engine::LogCapture capture;
    ASSERT_TRUE(world.Scenes().LoadNow("yard"));
    Engine::Node* playerNode = world.FindWithTag("Player");
    ASSERT_NE(playerNode, nullptr);
    auto* player = playerNode->GetComponent<Harnvik::PlayerBehaviour>();
    ASSERT_NE(player, nullptr);
    Run("", 30);
    const Engine::Vector3 start = playerNode->Position();
    EXPECT_NEAR(start.y, 0.0f, 0.1f) << "stands on the ground";

    Run("F 1 key down W\nF 1 key down LeftShift\n", 60);
    EXPECT_TRUE(player->IsRunning());
    EXPECT_GT(playerNode->Position().z - start.z, 2.0f);

    Run("F 1 key up LeftShift\nF 1 key up W\nF 2 mouse move 225 0\n", 60);  // 90 degrees right
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(90.0f, playerNode->EulerAngles().y), 0.0f, 0.1f);

    const float groundY = playerNode->Position().y;
    Run("F 1 key down Space\nF 2 key up Space\n", 10);
    EXPECT_GT(playerNode->Position().y, groundY + 0.5f);
    Run("F 1 key down C\nF 2 key up C\n", 60);
    EXPECT_TRUE(player->IsCrouching());
    EXPECT_NEAR(playerNode->Position().y, groundY, 0.05f) << "landed";

    // The only error of the run is the game manager's own remark about the level it plays.
    for (const std::string& line : capture.Errors()) EXPECT_EQ(line.rfind("GameManager:", 0), 0u) << line;
}

// The low ceiling's underside is 1.5 m up: the standing capsule (1.8 m) stops at its edge, the
// crouched one walks under it, still on the ground.
TEST_F(YardScene, OnlyACrouchedPlayerGetsUnderTheLowCeiling) {
    Engine::LogCapture capture;
    ASSERT_TRUE(world.Scenes().LoadNow("yard"));
    Engine::Node* playerNode = world.FindWithTag("Player");
    ASSERT_NE(playerNode, nullptr);
    auto* player = playerNode->GetComponent<Harnvik::PlayerBehaviour>();
    Run("F 10 key down W\nF 10 key down LeftShift\n", 600);
    EXPECT_NEAR(playerNode->Position().z, 7.6f, 0.1f) << "the ceiling's edge is at z = 8";

    Run("F 1 key up LeftShift\nF 2 key down C\nF 3 key up C\n", 200);
    ASSERT_TRUE(player->IsCrouching());
    EXPECT_GT(playerNode->Position().z, 9.0f);
    EXPECT_NEAR(playerNode->Position().y, 0.0f, 0.05f);
}

}  // namespace
