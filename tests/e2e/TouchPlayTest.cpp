// The play scene under the touch controls: the scene wakes the touch controller and its
// on-screen controls instead of the keyboard-and-mouse ones, and the bot wins level 1 with
// fingers alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/common/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/input/ControlScheme.h"
#include "game/input/DesktopInputController.h"
#include "game/input/MobileInputController.h"
#include "platform/EngineServices.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Autoplay.h"
#include "platform/input/AutoplayTouch.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/TempDataFolder.h"

namespace {
// Runs the play scene of level 1 headlessly in steps of a sixtieth of a second and checks what
// touch input does to it. Input arrives as fingers from the autoplay service, as injected mouse
// events, or through an AutoplayTouch that a test feeds with keys. Results are read from the
// MobileInputController, the GameManager and the scene's nodes. The control scheme, death toll and
// time scale are static and outlive a test's world, so SetUp sets the first two before the scene
// loads, and TearDown puts back the scheme and the time scale.
class TouchPlay : public ::testing::Test {
protected:
    void SetUp() override {
        Harnvik::ControlScheme::SetTouch(true);
        Engine::PlayerPrefs::SetString("CurrentLevel", "1");
        // The count is static, so kills from an earlier test would otherwise carry over and spoil
        // the expected "0/2".
        Harnvik::GameManager::deathtoll = 0;
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Screen::SetResolution(1280, 720, false);
        services = Engine::AddEngineServices(world, nullptr, true);
        // A failed load is fatal here: gtest then skips the test body but still runs TearDown.
        ASSERT_TRUE(world.Scenes().LoadNow("play"));
    }
    void TearDown() override {
        Harnvik::ControlScheme::SetTouch(false);
        Engine::Time::SetTimeScale(1.0f);
    }
    // Looks the node up afresh on each call and gives null when the lookup finds none, so callers
    // assert on it before reading the text.
    Engine::Text* Counter() const {
        Engine::Node* n = world.FindNode("Canvas/TouchControls/Always/KillCounter");
        return n ? n->GetComponent<Engine::Text>() : nullptr;
    }

    // Declared before the world, so the folder exists first and is removed last, after the
    // services and the world are gone.
    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
};
}  // namespace

TEST_F(TouchPlay, TheSceneWakesTheTouchControlsOnly) {
    Engine::LogCapture capture;
    world.Step(1.0 / 60.0);
    world.Step(1.0 / 60.0);
    Engine::Node* input = world.FindWithTag("InputController");
    ASSERT_NE(input, nullptr);
    EXPECT_NE(input->GetComponent<Harnvik::MobileInputController>(), nullptr);
    // The desktop controller still exists in the world; what matters is that the tag lookup above
    // yields the mobile one.
    EXPECT_TRUE(world.FindComponents<Harnvik::DesktopInputController>().size() == 1);
    EXPECT_EQ(world.FindNode("Canvas/Help"), nullptr) << "the keyboard guide is not shown";
    EXPECT_NE(world.FindNode("Canvas/TouchControls/OnFoot/Joystick"), nullptr);
    EXPECT_EQ(world.FindNode("Canvas/TouchControls/InCar/Throttle"), nullptr);
    ASSERT_NE(Counter(), nullptr);
    EXPECT_EQ(Counter()->text, "Enemies Killed:0/2");
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{});
}

TEST_F(TouchPlay, TheBotWinsLevelOneWithFingers) {
    Engine::LogCapture capture;
    Engine::AutoplayService::Settings bot;
    bot.touch = true;
    bot.degreesPerPixel = 0.122f;
    world.AddService(std::make_unique<Engine::AutoplayService>(*services.input, bot));
    auto* manager = world.FindComponent<Harnvik::GameManager>();
    ASSERT_NE(manager, nullptr);
    int maxFingers = 0;
    bool keysOrMouse = false;
    // At most 1800 frames, 1800 / 60 = 30 simulated seconds, so a stuck bot fails the test and
    // does not hang it.
    for (int frame = 0; frame < 1800 && !manager->IsGameEnded(); ++frame) {
        world.Step(1.0 / 60.0);
        // Peak and flag are gathered every frame, since a look after the loop would see only the
        // last frame's input.
        maxFingers = std::max(maxFingers, Engine::Input::TouchCount());
        keysOrMouse = keysOrMouse || Engine::Input::GetMouseButton(0) || Engine::Input::GetKey("W") ||
                      Engine::Input::GetAxisRaw("Mouse X") != 0.0f;
    }
    EXPECT_FALSE(keysOrMouse) << "only fingers";
    EXPECT_GE(maxFingers, 2) << "looking and firing at once";
    EXPECT_TRUE(manager->IsGameEnded());
    ASSERT_TRUE(manager->VictoryPanel);
    // The end flag says only that the level is over; the active victory panel shows that it was
    // won.
    EXPECT_TRUE(manager->VictoryPanel->ActiveSelf());
    EXPECT_EQ(world.FindNode("Canvas/TouchControls/Always"), nullptr) << "the end hides the controls";
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{});
}

TEST_F(TouchPlay, TheMouseIsOneFingerOnTheStick) {
    Engine::LogCapture capture;
    world.Step(1.0 / 60.0);
    Engine::Node* stick = world.FindNode("Canvas/TouchControls/OnFoot/Joystick");
    Engine::Node* player = world.FindWithTag("Player");
    auto* controller = world.FindWithTag("InputController")->GetComponent<Harnvik::MobileInputController>();
    ASSERT_TRUE(stick && player && controller);
    const Engine::Vector2 centre = Engine::PlacementOf(stick).ScreenRect().Center();
    const Engine::Vector3 start = player->Position();
    // The pointer moves first so that the press starts on the stick, 60 pixels above its centre,
    // which reads as full forward.
    services.input->Inject(Engine::InputEvent::MousePositionAt({centre.x, centre.y + 60}));
    services.input->Inject(Engine::InputEvent::MouseDown(0));
    for (int i = 0; i < 60; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(controller->VerticalMovementVar(), 1.0f);
    EXPECT_FALSE(controller->FirePressed()) << "the left button is a finger, not the trigger";
    EXPECT_GT(Engine::Vector3::Distance(player->Position(), start), 0.5f) << "the player walked";
    services.input->Inject(Engine::InputEvent::MouseUp(0));
    world.Step(1.0 / 60.0);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(controller->VerticalMovementVar(), 0.0f);
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{});
}

TEST_F(TouchPlay, TheBotsKeysBecomeFingersOnTheStickTheCarPedalsAndTheButtons) {
    Engine::LogCapture capture;
    world.Step(1.0 / 60.0);
    auto* controller = world.FindWithTag("InputController")->GetComponent<Harnvik::MobileInputController>();
    ASSERT_NE(controller, nullptr);
    Engine::AutoplayTouch fingers(*services.input);
    // Flush comes before Step, so the fingers made from the keys taken so far are there for that
    // frame.
    auto frame = [&] {
        fingers.Flush();
        world.Step(1.0 / 60.0);
    };
    fingers.Take(Engine::InputEvent::KeyDown(Engine::KeyCode::W));
    fingers.Take(Engine::InputEvent::KeyDown(Engine::KeyCode::LeftShift));
    frame();  // the finger lands inside the stick
    EXPECT_EQ(controller->VerticalMovementVar(), 1.0f);
    EXPECT_FALSE(controller->IsRun());
    frame();  // and slides up into the run zone
    EXPECT_TRUE(controller->IsRun());
    fingers.Take(Engine::InputEvent::KeyUp(Engine::KeyCode::LeftShift));
    fingers.Take(Engine::InputEvent::KeyDown(Engine::KeyCode::Mouse0));
    frame();
    EXPECT_FALSE(controller->IsRun());
    EXPECT_TRUE(controller->FirePressed());
    // W was never released, so its finger is still on the stick beside the one that fires: two in
    // all.
    EXPECT_EQ(Engine::Input::TouchCount(), 2);

    // In a car the same key holds the gas pedal.
    controller->PlayerGetInCar();
    // W is still held and sends no new event; two frames let its finger go from stick to pedal.
    frame();
    frame();
    EXPECT_EQ(controller->VerticalCarMovementVar(), 1.0f);
    fingers.Take(Engine::InputEvent::KeyUp(Engine::KeyCode::W));
    frame();
    EXPECT_EQ(controller->VerticalCarMovementVar(), 0.0f);
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{});
}
