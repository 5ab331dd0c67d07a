// The pause flow of the test ground, driven end to end by a replay of device input in the
// headless engine: the real content, the real services, no calls into gameplay code.
#include <gtest/gtest.h>

#include "game/common/GameTypes.h"
#include "game/flow/GameManager.h"
#include "platform/EngineServices.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Cursor.h"
#include "platform/render/Screen.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/TempDataFolder.h"

namespace {
class FlowScene : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::PlayerPrefs::SetString("CurrentLevel", "1");
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Screen::SetResolution(1280, 720, false);
        services = Engine::AddEngineServices(world, nullptr, true);
        ASSERT_TRUE(world.Scenes().LoadNow("flowtest"));
    }
    void Run(const std::string& replay, int frames) {
        ASSERT_TRUE(services.input->StartReplayFromText(replay, "test.replay"));
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
    }
    Engine::Node* FindAny(const char* path) {
        for (const auto& root : world.Roots())
            if (root->Name() == "Canvas") return root->FindChild(path);
        return nullptr;
    }

    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
};
}  // namespace

TEST_F(FlowScene, EscapePausesAndResumesThroughTheDevices) {
    Engine::LogCapture capture;  // the scene logs its key guide
    Run("F 10 key down Escape\nF 11 key up Escape\n", 20);
    auto* manager = world.FindComponent<Harnvik::GameManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsGameStopped());
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(FindAny("PausePanel")->ActiveSelf());
    EXPECT_EQ(Engine::Cursor::LockState(), Engine::CursorLockMode::None);

    Run("F 1 key down Escape\nF 2 key up Escape\n", 5);
    EXPECT_FALSE(manager->IsGameStopped());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(FindAny("PausePanel")->ActiveSelf());
    EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(FlowScene, ResumeButtonOnThePausePanelIsClickedWithTheMouse) {
    Engine::LogCapture capture;
    Run("F 5 key down Escape\nF 6 key up Escape\n", 10);
    ASSERT_TRUE(FindAny("PausePanel")->ActiveSelf());
    // The Resume button sits 40 px above the centre of a 1280 x 720 screen.
    Run("F 1 mouse pos 640 400\nF 2 mouse down 0\nF 3 mouse up 0\n", 6);
    EXPECT_FALSE(FindAny("PausePanel")->ActiveSelf());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}
