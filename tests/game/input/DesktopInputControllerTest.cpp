// The keyboard-and-mouse controller, driven by device events through the input service, in a
// headless world with real physics for the aiming ray.
#include <SDL.h>
#include <gtest/gtest.h>

#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/input/BindingsStore.h"
#include "game/input/DesktopInputController.h"
#include "game/input/DesktopInputControllerGN.h"
#include "game/menus/OptionsStore.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputFeed.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Cursor.h"
#include "platform/render/Screen.h"
#include "platform/ui/Text.h"
#include "tests/support/TempDataFolder.h"

using namespace Harnvik;
using Engine::InputEvent;
using Engine::KeyCode;
using Engine::Node;

namespace {
struct TestPlayer : PlayerBehaviour {
    void SetScoping(bool s) { _isScoping = s; }
};

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        // A level outside the tables keeps the class-wide goal: out of reach here.
        Engine::PlayerPrefs::SetString("CurrentLevel", "70");
        GameManager::deathtoll = 0;
        GameManager::maxno = 1000;
        Engine::Screen::SetResolution(1081, 721, false);
        world.AddService(std::make_unique<Engine::InputService>());
        world.AddService(std::make_unique<Engine::PhysicsWorld>());
        input = Engine::InputService::Current();

        Node* cam = world.CreateNode("Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Engine::Camera>();

        Node* gm = world.CreateNode("GameManager");
        gm->SetTag(Tags::GameManager);
        manager = gm->AddComponent<GameManager>();
        pausePanel = world.CreateNode("Pause");
        manager->_pauseObject = pausePanel;

        Node* ic = world.CreateNode("InputController");
        ic->SetTag(Tags::InputController);
        reloadHint = world.CreateNode("ReloadHint", ic);
        carHint = world.CreateNode("CarHint", ic);
        controller = ic->AddComponent<DesktopInputController>();
        controller->_reloadUI = reloadHint;
        controller->_availableCarUI = carHint;
        controller->_availableCarText = carHint->AddComponent<Engine::Text>();
        controller->_runSupported = true;
        ic->AddComponent<DesktopInputControllerGN>();

        // The player after the input controller: it looks the controller up when it wakes.
        Node* p = world.CreateNode("Player");
        p->SetTag(Tags::Player);
        p->SetLayer(Engine::LayerMask::NameToLayer("Player"));
        player = p->AddComponent<TestPlayer>();
        // The player only answers questions here; ticking, it would consume the one-shot flags.
        player->SetEnabled(false);
    }
    void Frame(std::initializer_list<InputEvent> events = {}) {
        for (const auto& e : events) input->Inject(e);
        world.Step(1.0 / 60.0);
    }
    void Tap(KeyCode key) {
        Frame({InputEvent::KeyDown(key)});
        Frame({InputEvent::KeyUp(key)});
    }

    void TearDown() override { BindingsStore::ResetForTests(); }

    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::InputService* input = nullptr;
    Engine::Camera* camera = nullptr;
    TestPlayer* player = nullptr;
    GameManager* manager = nullptr;
    DesktopInputController* controller = nullptr;
    Node *pausePanel = nullptr, *reloadHint = nullptr, *carHint = nullptr;
};
}  // namespace

TEST_F(Desktop, KeyGuideIsLoggedAtStartUnlessSwitchedOff) {
    Engine::LogCapture capture;
    Frame();
    const auto lines = capture.Infos();
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "DesktopInputController: Press Key: Space to jump.");
    EXPECT_EQ(lines[2], "DesktopInputController: Press Key: Escape to stop the game.");
    EXPECT_EQ(lines[6], "DesktopInputController: Press Key: F to use.");
    EXPECT_EQ(lines[7], "Press 1, 2, 3...9 to change weapons");
    EXPECT_EQ(lines[8], "Press F4 while driving to show the car's telemetry");
    EXPECT_EQ(Engine::Cursor::LockState(), Engine::CursorLockMode::Locked);

    Engine::World other;
    Node* ic = other.CreateNode("Quiet");
    auto* quiet = ic->AddComponent<DesktopInputController>();
    quiet->_showInputInformation = false;
    capture.Clear();
    other.Step(1.0 / 60.0);
    EXPECT_FALSE(capture.Contains("Press Key"));
}

TEST_F(Desktop, OneShotFlagsAreReadOnceAndHigherRulesWin) {
    Frame();
    // Keys 3 and 5 in the same frame: the lowest wins.
    Frame({InputEvent::KeyDown(KeyCode::Alpha3), InputEvent::KeyDown(KeyCode::Alpha5)});
    EXPECT_TRUE(controller->IsChangeWeaponPressed());
    EXPECT_FALSE(controller->IsChangeWeaponPressed());
    EXPECT_EQ(controller->WeaponIndex, 2);

    // A jump in the frame of a weapon key is lost.
    Frame({InputEvent::KeyDown(KeyCode::Alpha2), InputEvent::KeyDown(KeyCode::Space)});
    Frame({InputEvent::KeyUp(KeyCode::Alpha2), InputEvent::KeyUp(KeyCode::Space)});
    EXPECT_FALSE(controller->JumpPressed());
    Tap(KeyCode::Space);
    EXPECT_TRUE(controller->JumpPressed());
    EXPECT_FALSE(controller->JumpPressed());
}

TEST_F(Desktop, DrivingBlocksOnFootActionsButNotTheGrenadeRelease) {
    Frame();
    player->SetIsDrivingCar(true);
    Frame({InputEvent::MouseDown(1)});
    EXPECT_FALSE(controller->IsScopePressed());  // right button while driving
    Frame({InputEvent::KeyDown(KeyCode::Space)});
    EXPECT_FALSE(controller->JumpPressed());
    Frame({InputEvent::KeyDown(KeyCode::G)});
    EXPECT_FALSE(controller->IsGrenadeThrowingStart());
    Frame({InputEvent::KeyUp(KeyCode::G)});
    EXPECT_TRUE(controller->IsGrenadeThrow());
    // Releasing the right button while scoping closes the scope even when driving.
    player->SetScoping(true);
    Frame({InputEvent::MouseUp(1)});
    EXPECT_TRUE(controller->IsScopePressed());
}

TEST_F(Desktop, BrakeAndUseShareTheSecondListWithRun) {
    Frame({InputEvent::KeyDown(KeyCode::LeftShift)});
    EXPECT_TRUE(controller->IsRun());
    // The brake goes down: run keeps its value this frame even though shift is released.
    Frame({InputEvent::KeyDown(KeyCode::B), InputEvent::KeyUp(KeyCode::LeftShift)});
    EXPECT_TRUE(controller->IsBrakePressed());
    EXPECT_TRUE(controller->IsRun());
    Frame();
    EXPECT_FALSE(controller->IsRun());
    controller->_runSupported = false;
    Frame({InputEvent::KeyDown(KeyCode::LeftShift)});
    EXPECT_FALSE(controller->IsRun());
}

TEST_F(Desktop, PauseKeyTogglesEvenWhileSamplingIsOffButNotWhenDead) {
    Frame();
    // The pause frame is still sampled: 10 px * 0.1 * sensitivity 4.
    Frame({InputEvent::MouseMove({10, 0}), InputEvent::KeyDown(KeyCode::Escape)});
    Frame({InputEvent::KeyUp(KeyCode::Escape)});
    EXPECT_NEAR(controller->HorizontalRotationVar(), 4.0f, 1e-4f);
    EXPECT_TRUE(manager->IsGameStopped());
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(pausePanel->ActiveSelf());
    EXPECT_EQ(Engine::Cursor::LockState(), Engine::CursorLockMode::None);
    EXPECT_FALSE(controller->CanUpdateVariables());

    // Sampling is off: look values keep the last sampled frame.
    Frame({InputEvent::MouseMove({50, 0})});
    EXPECT_NEAR(controller->HorizontalRotationVar(), 4.0f, 1e-4f);

    Tap(KeyCode::Escape);
    EXPECT_FALSE(manager->IsGameStopped());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(Engine::Cursor::LockState(), Engine::CursorLockMode::Locked);

    player->Die();
    Tap(KeyCode::Escape);
    EXPECT_FALSE(manager->IsGameStopped());
}

TEST_F(Desktop, AimingRayGoesThroughTheWholePixelCentreAndKeepsTheLastObjectOnTheSky) {
    Node* wall = world.CreateNode("Wall");
    wall->SetTag(Tags::Concrete);
    wall->SetPosition({0, 0, 10});
    wall->AddComponent<Engine::BoxCollider>()->size = {20, 20, 0.2f};
    Frame();
    Frame();
    const Engine::Ray ray = camera->ScreenPointToRay({540, 360, 0});
    const float t = (9.9f - ray.origin.z) / ray.direction.z;
    const Engine::Vector3 expected = ray.GetPoint(t);
    EXPECT_NEAR(controller->PositionWhereToFire().x, expected.x, 1e-3f);
    EXPECT_NEAR(controller->PositionWhereToFire().y, expected.y, 1e-3f);
    // Half a pixel off (the true centre of 1081 x 721) lands measurably elsewhere.
    const Engine::Ray trueCentre = camera->ScreenPointToRay({540.5f, 360.5f, 0});
    EXPECT_GT(std::fabs(trueCentre.GetPoint(t).x - expected.x), 3e-3f);
    EXPECT_EQ(controller->HitObjectTag(), "Concrete");
    EXPECT_EQ(controller->HitOjbect(), wall);

    camera->GetNode().SetEulerAngles({-80, 0, 0});  // up into the sky
    Frame();
    EXPECT_TRUE(controller->PositionWhereToFire() == Engine::Vector3::Zero());
    EXPECT_EQ(controller->HitObjectTag(), "");
    EXPECT_EQ(controller->HitOjbect(), wall);
}

TEST_F(Desktop, ReloadHintGoesOnRequestOrAfterItsTime) {
    Frame();
    controller->ShowReloadUI();
    EXPECT_TRUE(reloadHint->ActiveSelf());
    for (int i = 0; i < 30; ++i) Frame();  // 0.5 s
    Tap(KeyCode::R);
    EXPECT_TRUE(controller->ReloadPressed());
    EXPECT_FALSE(reloadHint->ActiveSelf());
    EXPECT_FALSE(controller->IsInvoking("DisableReloadUI"));

    controller->ShowReloadUI();
    for (int i = 0; i < 119; ++i) Frame();
    EXPECT_TRUE(reloadHint->ActiveSelf());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(reloadHint->ActiveSelf());
    EXPECT_FALSE(controller->isUsedReloadUI);
}

TEST_F(Desktop, CarHintNamesTheUseKeyAndEndFreesTheCursor) {
    BindingsStore::Current().Set(BindingAction::Use, 0, InputBinding::Key(KeyCode::E));
    Frame();
    controller->ShowAvailableCarUI();
    EXPECT_TRUE(carHint->ActiveSelf());
    EXPECT_EQ(controller->_availableCarText->text, "Press E to get in");
    controller->PlayerGetInCar();
    EXPECT_FALSE(carHint->ActiveSelf());

    controller->ShowAvailableCarUI();
    manager->EndGame();
    EXPECT_EQ(Engine::Cursor::LockState(), Engine::CursorLockMode::None);
    EXPECT_TRUE(Engine::Cursor::Visible());
    EXPECT_FALSE(carHint->ActiveSelf());
    EXPECT_FALSE(controller->CanUpdateVariables());
}

// The player's options set the look: sensitivity on foot and under the scope, invert-Y, and
// whether the scope and crouch keys are held or toggled.
TEST_F(Desktop, LookAndPressModesFollowThePlayersOptions) {
    struct ResetOptions {
        ~ResetOptions() { OptionsStore::ResetForTests(); }
    } reset;
    GameOptions& options = OptionsStore::Current();
    Frame();
    Frame({InputEvent::MouseMove({10, 10})});
    const float upright = controller->VerticalRotationVar();
    EXPECT_NEAR(controller->HorizontalRotationVar(), 4.0f, 1e-4f);  // 10 px * 0.1 * 4
    ASSERT_NE(upright, 0.0f);

    options.lookSensitivity = 2.0f;
    options.scopedLookSensitivity = 0.5f;
    options.invertY = true;
    Frame({InputEvent::MouseMove({10, 10})});
    EXPECT_NEAR(controller->HorizontalRotationVar(), 2.0f, 1e-4f);
    EXPECT_NEAR(controller->VerticalRotationVar(), -upright / 2.0f, 1e-4f);
    player->SetScoping(true);
    Frame({InputEvent::MouseMove({10, 0})});
    EXPECT_NEAR(controller->HorizontalRotationVar(), 0.5f, 1e-4f);

    // Held scope (default): the release closes it; toggled: the release does nothing and the
    // next press closes it.
    Frame({InputEvent::MouseDown(1)});
    EXPECT_FALSE(controller->IsScopePressed());
    Frame({InputEvent::MouseUp(1)});
    EXPECT_TRUE(controller->IsScopePressed());
    options.scopeMode = PressMode::Toggle;
    Frame({InputEvent::MouseDown(1)});
    EXPECT_TRUE(controller->IsScopePressed());
    Frame({InputEvent::MouseUp(1)});
    EXPECT_FALSE(controller->IsScopePressed());

    // Toggled crouch (default): only the press; held: the release too.
    Frame({InputEvent::KeyDown(KeyCode::C)});
    EXPECT_TRUE(controller->IsCrouchPressed());
    Frame({InputEvent::KeyUp(KeyCode::C)});
    EXPECT_FALSE(controller->IsCrouchPressed());
    options.crouchMode = PressMode::Hold;
    Frame({InputEvent::KeyDown(KeyCode::C)});
    EXPECT_TRUE(controller->IsCrouchPressed());
    Frame({InputEvent::KeyUp(KeyCode::C)});
    EXPECT_TRUE(controller->IsCrouchPressed());
}

// A pad drives the same contract as the keys: each button's one-shot or level, on foot and in a car.
TEST_F(Desktop, PadButtonsSetTheSameFlagsAsTheKeys) {
    using Engine::PadButton;
    struct Case {
        PadButton button;
        bool driving;
        bool (*flag)(DesktopInputController&);  // takes the one-shot (or reads the level)
        bool onPress;                           // expected right after the press
    };
    const Case cases[] = {
        {PadButton::A, false, [](DesktopInputController& c) { return c.JumpPressed(); }, true},
        {PadButton::A, true, [](DesktopInputController& c) { return c.JumpPressed(); }, false},
        {PadButton::X, false, [](DesktopInputController& c) { return c.ReloadPressed(); }, true},
        {PadButton::B, false, [](DesktopInputController& c) { return c.IsCrouchPressed(); }, true},
        {PadButton::B, true, [](DesktopInputController& c) { return c.IsBrakePressed(); }, true},
        {PadButton::Y, true, [](DesktopInputController& c) { return c.IsUsePressed(); }, true},
        {PadButton::RightShoulder, false,
         [](DesktopInputController& c) { return c.IsGrenadeThrowingStart(); }, true},
        {PadButton::LeftTrigger, false, [](DesktopInputController& c) { return c.IsScopePressed(); }, true},
        {PadButton::LeftTrigger, true, [](DesktopInputController& c) { return c.IsScopePressed(); }, false},
        {PadButton::RightTrigger, false, [](DesktopInputController& c) { return c.FirePressed(); }, true},
        {PadButton::LeftStick, false, [](DesktopInputController& c) { return c.IsRun(); }, true},
    };
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Engine::PadButtonName(c.button)) + (c.driving ? " driving" : " on foot"));
        player->SetIsDrivingCar(c.driving);
        Frame({InputEvent::PadDown(c.button)});
        EXPECT_EQ(c.flag(*controller), c.onPress);
        Frame({InputEvent::PadUp(c.button)});
        Frame();
        controller->SetFirePressed(false);
        controller->IsGrenadeThrow();  // the shoulder's release throws; not under test here
        controller->IsScopePressed();
    }
    player->SetIsDrivingCar(false);
    // The grenade goes on the shoulder's release; Start pauses like the pause key.
    Frame({InputEvent::PadDown(PadButton::RightShoulder)});
    Frame({InputEvent::PadUp(PadButton::RightShoulder)});
    EXPECT_TRUE(controller->IsGrenadeThrow());
    Frame({InputEvent::PadDown(PadButton::Start)});
    EXPECT_TRUE(manager->IsGameStopped());
    Frame({InputEvent::PadUp(PadButton::Start)});
    Frame({InputEvent::PadDown(PadButton::Start)});
    EXPECT_FALSE(manager->IsGameStopped());
    Frame({InputEvent::PadUp(PadButton::Start)});

    // Held crouch: B's release stands up, unless its press went to a menu while sampling was off.
    struct ResetOptions {
        ~ResetOptions() { OptionsStore::ResetForTests(); }
    } reset;
    OptionsStore::Current().crouchMode = PressMode::Hold;
    Frame({InputEvent::PadDown(PadButton::B)});
    EXPECT_TRUE(controller->IsCrouchPressed());
    Frame({InputEvent::PadUp(PadButton::B)});
    EXPECT_TRUE(controller->IsCrouchPressed());
    controller->SetCanUpdateVariables(false);
    Frame({InputEvent::PadDown(PadButton::B)});
    controller->SetCanUpdateVariables(true);
    Frame({InputEvent::PadUp(PadButton::B)});
    EXPECT_FALSE(controller->IsCrouchPressed());
}

// The right stick looks: nothing inside the dead zone, the curve below full deflection, the pad
// sensitivity at full; the left stick moves past the same dead zone.
TEST_F(Desktop, PadSticksLookAndMoveWithTheirDeadZoneAndCurve) {
    struct ResetOptions {
        ~ResetOptions() { OptionsStore::ResetForTests(); }
    } reset;
    GameOptions& options = OptionsStore::Current();
    options.padDeadZone = 0.2f;
    options.padResponseCurve = 2.0f;
    options.padLookSensitivity = 3.0f;
    const float dt = 1.0f / 60.0f;
    const float full = DesktopInputController::kPadLookDegreesPerSecond * 3.0f * dt;
    struct Row {
        float x, y;
        float horizontal, vertical;
    };
    const Row rows[] = {
        {0.15f, 0.0f, 0.0f, 0.0f},         // inside the dead zone
        {1.0f, 0.0f, full, 0.0f},          // full right
        {0.6f, 0.0f, full * 0.25f, 0.0f},  // half way past the dead zone, squared
        {0.0f, -1.0f, 0.0f, -full},        // full down
    };
    Frame();
    for (const Row& r : rows) {
        Frame({InputEvent::PadAxisAt(Engine::PadAxis::RightX, r.x),
               InputEvent::PadAxisAt(Engine::PadAxis::RightY, r.y)});
        EXPECT_NEAR(controller->HorizontalRotationVar(), r.horizontal, 1e-4f) << r.x << "," << r.y;
        EXPECT_NEAR(controller->VerticalRotationVar(), r.vertical, 1e-4f) << r.x << "," << r.y;
    }
    options.invertY = true;
    Frame();
    EXPECT_NEAR(controller->VerticalRotationVar(), full, 1e-4f) << "invert-Y turns the pad too";

    Frame({InputEvent::PadAxisAt(Engine::PadAxis::LeftX, 0.19f)});
    Frame();
    EXPECT_EQ(controller->HorizontalMovementVar(), 0.0f) << "the left stick inside the dead zone";
    Frame({InputEvent::PadAxisAt(Engine::PadAxis::LeftX, 1.0f)});
    EXPECT_GT(controller->HorizontalMovementVar(), 0.0f);
}

// A binding changed, written, read back at the next start and played: the new key does the
// action and the old one no longer does.
TEST_F(Desktop, ReboundKeysAreSavedReloadedAndPlayed) {
    KeyBindings& bindings = BindingsStore::Current();
    bindings.Set(BindingAction::Jump, 0, InputBinding::Key(KeyCode::J));
    bindings.Set(BindingAction::Reload, 1, InputBinding::Key(KeyCode::Mouse2));
    bindings.Set(BindingAction::Use, 0, InputBinding::Key(KeyCode::E));
    bindings.Set(BindingAction::MoveForward, 0, InputBinding::Key(KeyCode::I));
    bindings.Set(BindingAction::Fire, 0, InputBinding::Key(KeyCode::LeftControl));
    bindings.Set(BindingAction::Pause, 0, InputBinding::Key(KeyCode::P));
    bindings.Set(BindingAction::Jump, 1, InputBinding::Pad(Engine::PadButton::DPadUp));
    ASSERT_TRUE(BindingsStore::Save());
    BindingsStore::ResetForTests();
    ASSERT_EQ(BindingsStore::Load(), BindingsStore::LoadResult::Loaded);
    Frame();

    const struct {
        KeyCode key;
        bool (DesktopInputController::*flag)();
        bool expected;
    } presses[] = {
        {KeyCode::J, &DesktopInputController::JumpPressed, true},
        {KeyCode::Space, &DesktopInputController::JumpPressed, false},
        {KeyCode::R, &DesktopInputController::ReloadPressed, true},  // the first binding stays
        {KeyCode::Mouse2, &DesktopInputController::ReloadPressed, true},
        {KeyCode::E, &DesktopInputController::IsUsePressed, true},
        {KeyCode::F, &DesktopInputController::IsUsePressed, false},
    };
    const struct {
        Engine::PadButton button;
        bool jumps;
    } pads[] = {{Engine::PadButton::DPadUp, true}, {Engine::PadButton::A, false}};
    for (const auto& p : pads) {
        SCOPED_TRACE(Engine::PadButtonName(p.button));
        Frame({InputEvent::PadDown(p.button)});
        Frame({InputEvent::PadUp(p.button)});
        EXPECT_EQ(controller->JumpPressed(), p.jumps);
    }
    for (const auto& p : presses) {
        SCOPED_TRACE(Engine::KeyName(p.key));
        Tap(p.key);
        Frame();
        EXPECT_EQ((controller->*p.flag)(), p.expected);
        (controller->*p.flag)();
    }

    // Movement: the axis follows the bound key, the old one is gone, the arrow still works.
    for (int i = 0; i < 30; ++i) Frame({InputEvent::KeyDown(KeyCode::W)});
    EXPECT_EQ(controller->VerticalMovementVar(), 0.0f);
    Frame({InputEvent::KeyUp(KeyCode::W), InputEvent::KeyDown(KeyCode::I)});
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_GT(controller->VerticalMovementVar(), 0.9f);
    Frame({InputEvent::KeyUp(KeyCode::I), InputEvent::KeyDown(KeyCode::UpArrow)});
    Frame();
    EXPECT_GT(controller->VerticalMovementVar(), 0.0f);
    Frame({InputEvent::KeyUp(KeyCode::UpArrow)});

    Frame({InputEvent::MouseDown(0)});
    EXPECT_FALSE(controller->FirePressed());
    Frame({InputEvent::MouseUp(0), InputEvent::KeyDown(KeyCode::LeftControl)});
    EXPECT_TRUE(controller->FirePressed());
    Frame({InputEvent::KeyUp(KeyCode::LeftControl)});

    Tap(KeyCode::Escape);
    EXPECT_FALSE(manager->IsGameStopped());
    Tap(KeyCode::P);
    EXPECT_TRUE(manager->IsGameStopped());
}

TEST_F(Desktop, KeyGuideAndCarHintNameTheBoundKeys) {
    BindingsStore::Current().Set(BindingAction::Jump, 0, InputBinding::Key(KeyCode::J));
    BindingsStore::Current().Set(BindingAction::Jump, 1, InputBinding::Key(KeyCode::Space));
    BindingsStore::Current().Set(BindingAction::Brake, 0, InputBinding{});
    BindingsStore::Current().Set(BindingAction::Brake, 1, InputBinding{});
    BindingsStore::Current().Set(BindingAction::Reload, 0, InputBinding::Pad(Engine::PadButton::X));
    BindingsStore::Current().Set(BindingAction::Reload, 1, InputBinding::Key(KeyCode::K));
    BindingsStore::Current().Set(BindingAction::Use, 0, InputBinding::Key(KeyCode::LeftShift));
    BindingsStore::Current().Set(BindingAction::Crouch, 0, InputBinding{});
    Engine::LogCapture capture;
    Frame();
    EXPECT_TRUE(capture.Contains("DesktopInputController: Press Key: J to jump."));
    EXPECT_TRUE(capture.Contains("DesktopInputController: Press Key: Left Shift to use."));
    EXPECT_TRUE(capture.Contains("DesktopInputController: Press Key: K to reload."))
        << "a key before a pad button";
    EXPECT_TRUE(capture.Contains("DesktopInputController: Press Key: Pad B to crouch."))
        << "only a pad button";
    EXPECT_FALSE(capture.Contains("to brake")) << "an action without a key has no line";
    controller->ShowAvailableCarUI();
    EXPECT_EQ(controller->_availableCarText->text, "Press Left Shift to get in");
}

// The on-screen help line stays the scene's own text for the default keys, follows a rebinding
// made while playing, and comes back when the defaults are restored.
TEST_F(Desktop, HelpLineFollowsTheBindings) {
    Node* helpNode = world.CreateNode("Help");
    Engine::Text* help = helpNode->AddComponent<Engine::Text>();
    help->text = "the scene's guide";
    controller->_helpText = help;
    Frame();
    EXPECT_EQ(help->text, "the scene's guide");

    BindingsStore::Current().Set(BindingAction::Jump, 0, InputBinding::Key(KeyCode::J));
    BindingsStore::Current().Set(BindingAction::Brake, 0, InputBinding{});
    BindingsStore::Current().Set(BindingAction::Brake, 1, InputBinding{});
    Frame();
    EXPECT_EQ(help->text.rfind("WASD move, Shift run, J jump, ", 0), 0u) << help->text;
    EXPECT_NE(help->text.find(", J jump,"), std::string::npos) << help->text;
    EXPECT_EQ(help->text.find("brake"), std::string::npos) << "an unbound action is left out: " << help->text;
    EXPECT_NE(help->text.find("mouse look, LMB fire, Esc pause"), std::string::npos) << help->text;

    BindingsStore::Current().Set(BindingAction::MoveForward, 0, InputBinding::Key(KeyCode::UpArrow));
    Frame();
    EXPECT_EQ(help->text.rfind("Up/A/S/D move, ", 0), 0u) << "a longer name is set apart: " << help->text;

    BindingsStore::Current() = KeyBindings::Defaults();
    Frame();
    EXPECT_EQ(help->text, "the scene's guide");
}

// Keys are bound by position: a binding made on one layout is the same physical key on another.
TEST_F(Desktop, ABindingIsTheSamePhysicalKeyOnAnotherLayout) {
    // Bound to the key a US keyboard labels Q, which an AZERTY keyboard labels A.
    BindingsStore::Current().Set(BindingAction::Jump, 0, InputBinding::Key(KeyCode::Q));
    ASSERT_TRUE(BindingsStore::Save());
    ASSERT_EQ(BindingsStore::Load(), BindingsStore::LoadResult::Loaded);
    Frame();
    auto sdlKey = [](Uint32 type, SDL_Keycode label, SDL_Scancode at) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = label;
        e.key.keysym.scancode = at;
        Engine::FeedSdlEvent(&e);
    };
    const struct {
        SDL_Keycode label;
        SDL_Scancode at;
        bool jumps;
    } azerty[] = {
        {SDLK_a, SDL_SCANCODE_Q, true},   // AZERTY's A sits where the binding was made
        {SDLK_q, SDL_SCANCODE_A, false},  // the key labelled Q is elsewhere
    };
    for (const auto& k : azerty) {
        SCOPED_TRACE(SDL_GetKeyName(k.label));
        sdlKey(SDL_KEYDOWN, k.label, k.at);
        Frame();
        sdlKey(SDL_KEYUP, k.label, k.at);
        Frame();
        EXPECT_EQ(controller->JumpPressed(), k.jumps);
    }
}
