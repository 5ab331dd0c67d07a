// The splash and menu scenes from content, headless with the real services: the splash leads to
// the menu, the menu loads without an error line and holds sixty level buttons, and the weapon
// chosen in the preview is the one the player holds when the play scene starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/common/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/input/BindingsStore.h"
#include "game/menus/BoughtWeaponPreview.h"
#include "game/menus/ControlsScreen.h"
#include "game/menus/LevelPager.h"
#include "game/menus/LockUnlockButton.h"
#include "game/menus/OptionsStore.h"
#include "game/menus/SaveLoad.h"
#include "game/menus/levelselectmanager.h"
#include "game/player/PlayerBehaviour.h"
#include "game/weapons/PlayerWeapon.h"
#include "platform/EngineServices.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Cursor.h"
#include "platform/render/RenderService.h"
#include "platform/render/Screen.h"
#include "platform/scenes/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/PadNavigation.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/support/TempDataFolder.h"

namespace {
// Steps a headless world by hand through the splash, menu and play scenes, acts on it as a player
// would, and reads the outcome back from widgets, components and stores. Actions go in either as
// direct calls on a control or as injected device events, and a frame usually has to run before
// their effect is checked. The fixture gives each test its own world, while preferences, options,
// bindings and the quit request are reached through static calls and so carry over from one scene
// to the next. That carry-over takes a chosen level into the play scene, and it is why stores are
// reset around tests. Types and services must be registered before a scene is loaded.
class MenuScene : public ::testing::Test {
protected:
    // The type registrations come before any test body calls LoadNow, since the scenes are built
    // from content that uses those types. The resolution is fixed here too, and the options test
    // expects to read it back as "1280x720".
    void SetUp() override {
        Harnvik::SaveLoad::ResetForTests();
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Screen::SetResolution(1280, 720, false);
        // The returned services are kept because tests inject input through services.input and
        // read the renderer's settings through services.render.
        services = Engine::AddEngineServices(world, nullptr, true);
    }
    // Runs before the fixture's members are destroyed, so the world and the temporary folder still
    // exist during the resets. The quit request needs clearing because one test presses Quit. Key
    // bindings are not reset here; the tests that change them do it themselves.
    void TearDown() override {
        Harnvik::SaveLoad::ResetForTests();
        Harnvik::OptionsStore::ResetForTests();
        Engine::Application::ResetQuit();
    }
    // Looks up a node by path and returns its component of type T. A missing node is recorded as a
    // failure and gives null; EXPECT is used because ASSERT cannot return from a function with a
    // result. A node without the component also gives null, but with no message, so callers that
    // chain a call need both to exist.
    template <class T>
    T* At(const std::string& path) {
        Engine::Node* node = world.FindNode(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? node->GetComponent<T>() : nullptr;
    }
    // Each step is a fixed 1/60 s of game time whatever the speed of the machine, so 60 frames are
    // one simulated second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0 / 60.0);
    }
    // The name is tested before each step, so a scene that is already active costs no frame. The
    // final comparison decides the result, so a scene that becomes active on the last allowed
    // frame still counts.
    bool RunUntilScene(const std::string& name, int maxFrames) {
        for (int i = 0; i < maxFrames && world.Scenes().ActiveSceneName() != name; ++i) Frames(1);
        return world.Scenes().ActiveSceneName() == name;
    }

    // Declared before the world so that it is built first and destroyed last: the folder is still
    // there while the world shuts down.
    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
};
}  // namespace

TEST_F(MenuScene, SplashLeadsToAMenuWithSixtyLevelButtons) {
    // Created before the load so that errors logged while the scene is being built are captured as
    // well.
    Engine::LogCapture log;
    ASSERT_TRUE(world.Scenes().LoadNow("splash"));
    EXPECT_EQ(world.Scenes().ActiveSceneBuildIndex(), 0);
    // 200 frames give the splash about 3.3 simulated seconds to hand over to the menu.
    ASSERT_TRUE(RunUntilScene("menu", 200));
    EXPECT_EQ(world.Scenes().ActiveSceneBuildIndex(), 1);
    auto* select = world.FindComponent<levelselectmanager>();
    ASSERT_NE(select, nullptr);
    Frames(2);
    select->ShowLevels();
    Frames(1);
    // Buttons decide their lock when they first show: turn every page once.
    auto* pager = world.FindComponent<Harnvik::LevelPager>();
    ASSERT_NE(pager, nullptr);
    // The frame after each turn lets the buttons of that page run before the next turn. Two turns
    // must end on page index 2.
    for (int page = 0; page < 2; ++page) {
        pager->NextPage();
        Frames(1);
    }
    EXPECT_EQ(pager->_currentPage, 2);
    int buttons = 0, open = 0;
    for (auto* b : world.FindComponents<LockUnlockButton>()) {
        ++buttons;
        // A level button without a Button component still counts towards the sixty, but never as
        // open.
        if (auto* button = b->GetNode().GetComponent<Engine::Button>(); button && button->interactable)
            ++open;
    }
    EXPECT_EQ(buttons, 60);
    EXPECT_EQ(open, 1) << "a first run opens level 1 only";
    EXPECT_EQ(Engine::PlayerPrefs::GetString("UnlockedLevel"), "1");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(MenuScene, ChosenWeaponIsInThePlayersHandWhenThePlaySceneStarts) {
    // Set before the menu loads, because the level buttons decide their lock from the stored
    // progress; level 2, picked below, is then within reach.
    Engine::PlayerPrefs::SetString("UnlockedLevel", "3");
    ASSERT_TRUE(world.Scenes().LoadNow("menu"));
    Frames(2);
    auto* select = world.FindComponent<levelselectmanager>();
    ASSERT_NE(select, nullptr);
    select->StarGame("2");
    Frames(1);
    auto* preview = world.FindComponent<Harnvik::BoughtWeaponPreview>();
    ASSERT_NE(preview, nullptr);
    // One step moves the preview from the first weapon to index 1. The same index is expected
    // later as the player's current weapon, which ties the two lists' order together.
    preview->ShowNextWeapon();
    ASSERT_EQ(preview->_weapons[1]->Name(), "Pistol");
    preview->Play();
    ASSERT_TRUE(RunUntilScene("play", 60));
    EXPECT_EQ(world.Scenes().ActiveSceneBuildIndex(), 2);
    Frames(3);
    // The player is looked up afresh in the new scene. The select and preview pointers belong to
    // the menu scene and are not used after the change.
    Engine::Node* playerNode = world.FindWithTag("Player");
    ASSERT_NE(playerNode, nullptr);
    auto* player = playerNode->GetComponent<Harnvik::PlayerBehaviour>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->CurrentWeaponIndex(), 1);
    ASSERT_NE(player->CurrentWeaponBehaviour(), nullptr);
    EXPECT_EQ(player->CurrentWeaponBehaviour()->GetNode().Name(), "Pistol");
    auto* manager = world.FindComponent<Harnvik::GameManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->nextLevell, 2) << "the level picked in the menu is played";

    // The panels' "Main menu" leads back to the menu scene.
    manager->GoHomeByButton();
    for (int i = 0; i < 60 && world.Scenes().ActiveSceneBuildIndex() != 1; ++i) Frames(1);
    EXPECT_EQ(world.Scenes().ActiveSceneBuildIndex(), 1);
    EXPECT_NE(world.FindComponent<levelselectmanager>(), nullptr);
}

// The options open from the menu's corner button, change what they show at once, and are written
// by Back; the pause panel of the play scene opens the same screen and quits with both files.
TEST_F(MenuScene, OptionsFromTheMenuAndThePausePanel) {
    Engine::LogCapture capture;
    ASSERT_TRUE(world.Scenes().LoadNow("menu"));
    Frames(2);
    Engine::Node* home = world.FindNode("CanvasMain/HomePanel");
    ASSERT_NE(home, nullptr);
    // Values a player wrote into the file that the controls cannot show.
    Harnvik::OptionsStore::Current().scopedLookSensitivity = 2.5f;
    // Both values are set before the screen opens, so the checks below show that neither opening
    // it nor moving other controls overwrites them.
    Harnvik::OptionsStore::Current().crosshairColour = "#123456";
    At<Engine::Button>("CanvasMain/HomePanel/OptionsButton")->Press();
    Frames(1);
    Engine::Node* panel = world.FindNode("CanvasMain/Options/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(home->ActiveSelf());
    At<Engine::Slider>("CanvasMain/Options/Panel/LookSensitivity")->SetValue(10);
    At<Engine::Toggle>("CanvasMain/Options/Panel/InvertY")->SetIsOn(true);
    At<Engine::Slider>("CanvasMain/Options/Panel/Shadows")->SetValue(0);
    // This slider holds a step index, not a rate: step 4 stands for a cap of 144, which is what
    // the option and the label beside it must show.
    At<Engine::Slider>("CanvasMain/Options/Panel/FrameCap")->SetValue(4);
    // A reference into the store, not a copy, so the later checks on colour, anti-aliasing and
    // volume see each change without fetching it again.
    const Harnvik::GameOptions& options = Harnvik::OptionsStore::Current();
    EXPECT_EQ(options.lookSensitivity, 10.0f);
    EXPECT_TRUE(options.invertY);
    EXPECT_EQ(options.shadowQuality, Harnvik::ShadowQuality::Off);
    EXPECT_EQ(options.frameCap, 144);
    EXPECT_FALSE(services.render->GetSettings().shadows);
    EXPECT_EQ(At<Engine::Text>("CanvasMain/Options/Panel/FrameCapValue")->text, "144");
    EXPECT_EQ(options.scopedLookSensitivity, 2.5f) << "untouched controls leave their option alone";
    EXPECT_EQ(options.crosshairColour, "#123456");
    // The stored colour matches none of the slider's steps, so the label names it as custom
    // instead of showing a step the player did not choose.
    EXPECT_EQ(At<Engine::Text>("CanvasMain/Options/Panel/CrosshairColourValue")->text, "Custom");
    EXPECT_EQ(At<Engine::Text>("CanvasMain/Options/Panel/ResolutionValue")->text, "1280x720");
    // Moving the control itself is what replaces the custom colour: step 1 is Green and stores
    // "#40FF40".
    At<Engine::Slider>("CanvasMain/Options/Panel/CrosshairColour")->SetValue(1);
    At<Engine::Slider>("CanvasMain/Options/Panel/AntiAliasing")->SetValue(2);
    At<Engine::Slider>("CanvasMain/Options/Panel/UiVolume")->SetValue(30);
    EXPECT_EQ(At<Engine::Text>("CanvasMain/Options/Panel/CrosshairColourValue")->text, "Green");
    EXPECT_EQ(options.crosshairColour, "#40FF40");
    EXPECT_EQ(options.antiAliasing, Harnvik::AntiAliasing::Msaa4);
    EXPECT_EQ(At<Engine::Text>("CanvasMain/Options/Panel/AntiAliasingValue")->text, "4x");
    EXPECT_EQ(options.uiVolume, 30);
    EXPECT_EQ(At<Engine::AudioSource>("Click")->group, Engine::AudioGroup::UI)
        << "menu clicks follow the menu volume";
    // The changes so far are in force but only in memory. This check must stay ahead of the Back
    // press, which writes the file.
    EXPECT_FALSE(std::filesystem::exists(Harnvik::OptionsStore::FilePath()));
    At<Engine::Button>("CanvasMain/Options/Panel/BackButton")->Press();
    Frames(1);
    EXPECT_TRUE(home->ActiveSelf());
    EXPECT_FALSE(panel->ActiveSelf());
    // Drops the values in memory first, so the 10 read after Load can only have come from the
    // file.
    Harnvik::OptionsStore::ResetForTests();
    ASSERT_EQ(Harnvik::OptionsStore::Load(), Harnvik::OptionsStore::LoadResult::Loaded);
    EXPECT_EQ(Harnvik::OptionsStore::Current().lookSensitivity, 10.0f);

    Engine::PlayerPrefs::SetString("CurrentLevel", "1");
    ASSERT_TRUE(world.Scenes().LoadNow("play"));
    Frames(2);
    auto* manager = world.FindComponent<Harnvik::GameManager>();
    ASSERT_NE(manager, nullptr);
    manager->StopGame();
    Frames(1);
    Engine::Node* pause = world.FindNode("Canvas/PausePanel");
    ASSERT_NE(pause, nullptr);
    At<Engine::Button>("Canvas/PausePanel/OptionsButton")->Press();
    Frames(1);
    EXPECT_NE(world.FindNode("Canvas/Options/Panel"), nullptr);
    EXPECT_FALSE(pause->ActiveSelf());
    // The screen shows the options in force.
    EXPECT_EQ(At<Engine::Slider>("Canvas/Options/Panel/LookSensitivity")->Value(), 10.0f);
    At<Engine::Button>("Canvas/Options/Panel/BackButton")->Press();
    Frames(1);
    EXPECT_TRUE(pause->ActiveSelf());
    // Resumed by the pause key under the open screen: the screen closes.
    At<Engine::Button>("Canvas/PausePanel/OptionsButton")->Press();
    // The pointer is taken while the screen is open, because a lookup by path does not find the
    // panel once it is closed; its state can then still be read after the resume.
    Engine::Node* pausedOptions = world.FindNode("Canvas/Options/Panel");
    ASSERT_NE(pausedOptions, nullptr);
    manager->ResumeGame();
    Frames(1);
    EXPECT_FALSE(pausedOptions->ActiveSelf());
    manager->StopGame();
    Frames(1);
    EXPECT_TRUE(pause->ActiveSelf());
    // Back has already written this file, so it is removed to make its existence after Quit prove
    // that Quit writes the options too.
    std::filesystem::remove(Harnvik::OptionsStore::FilePath());
    At<Engine::Button>("Canvas/PausePanel/QuitButton")->Press();
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
    EXPECT_TRUE(std::filesystem::exists(Harnvik::OptionsStore::FilePath()));
    EXPECT_TRUE(std::filesystem::exists(Harnvik::SaveLoad::FilePath()));
    EXPECT_TRUE(capture.Errors().empty()) << (capture.Errors().empty() ? "" : capture.Errors()[0]);
}

// The real menu and pause panel with a pad: the d-pad walks the buttons, A presses, B goes back;
// Start pauses and B resumes without the press reaching the game.
TEST_F(MenuScene, APadWalksTheMenuAndThePausePanel) {
    Engine::LogCapture capture;
    // The cursor state is set through a static call and is not part of the fixture's world, so the
    // test begins from a known, unlocked state.
    Engine::Cursor::SetLockState(Engine::CursorLockMode::None);
    // Press and release go into separate frames so that the game sees both edges. One tap
    // therefore advances the world by two frames, and its effect can be checked as soon as it
    // returns.
    auto tap = [&](Engine::PadButton button) {
        services.input->Inject(Engine::InputEvent::PadDown(button));
        Frames(1);
        services.input->Inject(Engine::InputEvent::PadUp(button));
        Frames(1);
    };
    auto* nav = world.GetService<Engine::PadNavigation>();
    ASSERT_NE(nav, nullptr);
    // With nothing selected this gives "-", so a failed comparison prints a readable value instead
    // of following a null pointer.
    auto selected = [&] { return nav->Selected() ? nav->Selected()->NodePtr()->Name() : std::string("-"); };
    ASSERT_TRUE(world.Scenes().LoadNow("menu"));
    Frames(2);
    tap(Engine::PadButton::DPadDown);  // the first move takes the topmost button: Options
    tap(Engine::PadButton::DPadDown);
    EXPECT_EQ(selected(), "PlayButton");
    auto* levelSelect = world.FindComponent<levelselectmanager>();
    ASSERT_NE(levelSelect, nullptr);
    // Taken from the component as a raw pointer, so the same node can be checked both while it is
    // hidden and while it is shown.
    Engine::Node* levels = levelSelect->CanvasLevel.Get();
    ASSERT_NE(levels, nullptr);
    EXPECT_FALSE(levels->ActiveSelf());
    tap(Engine::PadButton::A);
    EXPECT_TRUE(levels->ActiveSelf());
    tap(Engine::PadButton::B);
    EXPECT_FALSE(levels->ActiveSelf());

    // The options screen's pad rows: dead zone in percent, the look curve by steps; a value from
    // the file between the steps stays until its own control moves.
    Harnvik::GameOptions& options = Harnvik::OptionsStore::Current();
    options.padResponseCurve = 1.7f;
    At<Engine::Button>("CanvasMain/HomePanel/OptionsButton")->Press();
    Frames(1);
    EXPECT_EQ(At<Engine::Slider>("CanvasMain/Options/Panel/PadDeadZone")->Value(), 15.0f);
    // The slider works in percent and the option in fractions: 30 is stored as 0.3, just as the 15
    // shown at first stands for 0.15. The response curve must still be 1.7 afterwards.
    At<Engine::Slider>("CanvasMain/Options/Panel/PadDeadZone")->SetValue(30);
    EXPECT_FLOAT_EQ(options.padDeadZone, 0.3f);
    EXPECT_FLOAT_EQ(options.padResponseCurve, 1.7f);
    At<Engine::Slider>("CanvasMain/Options/Panel/PadResponseCurve")->SetValue(0);
    EXPECT_FLOAT_EQ(options.padResponseCurve, 1.0f);
    EXPECT_EQ(At<Engine::Text>("CanvasMain/Options/Panel/PadResponseCurveValue")->text, "Linear");
    tap(Engine::PadButton::B);  // B backs out of the options screen too
    // A null result is the sign that the screen closed, since the lookup passes over a panel that
    // is switched off.
    EXPECT_FALSE(world.FindNode("CanvasMain/Options/Panel"));

    Engine::PlayerPrefs::SetString("CurrentLevel", "1");
    ASSERT_TRUE(world.Scenes().LoadNow("play"));
    Frames(2);
    auto* manager = world.FindComponent<Harnvik::GameManager>();
    auto* player = world.FindComponent<Harnvik::PlayerBehaviour>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(player, nullptr);
    tap(Engine::PadButton::A);  // in play A is the game's (a jump), never a menu press
    EXPECT_EQ(nav->Selected(), nullptr);
    // One simulated second of play passes here, so the jump started by A is not still fresh when
    // Start pauses the game.
    Frames(60);
    tap(Engine::PadButton::Start);
    EXPECT_TRUE(manager->IsGameStopped());
    tap(Engine::PadButton::DPadDown);
    EXPECT_EQ(selected(), "Resume");
    tap(Engine::PadButton::A);
    EXPECT_FALSE(manager->IsGameStopped());
    Frames(1);
    EXPECT_EQ(nav->Selected(), nullptr) << "the selection goes with the panel";
    tap(Engine::PadButton::Start);
    // No d-pad move comes between Start and B, so going back must work without a button having
    // been selected first.
    tap(Engine::PadButton::B);
    EXPECT_FALSE(manager->IsGameStopped());
    EXPECT_TRUE(capture.Errors().empty()) << (capture.Errors().empty() ? "" : capture.Errors()[0]);
}

// The key bindings open from the options; a click and one key press rebind, a clash shows in red
// with the other action named, Esc cancels, Reset restores the defaults, and Back writes the file.
// Under the pause panel, the Esc that cancels a capture leaves the game paused.
TEST_F(MenuScene, KeyBindingsChangeWithOneKeyPress) {
    using Engine::InputEvent;
    using Engine::KeyCode;
    using Harnvik::BindingAction;
    // The destructor restores the bindings even when a failed ASSERT leaves the test early, so
    // changed keys do not reach later tests.
    struct ResetBindings {
        ~ResetBindings() { Harnvik::BindingsStore::ResetForTests(); }
    } reset;
    Engine::LogCapture capture;
    ASSERT_TRUE(world.Scenes().LoadNow("menu"));
    Frames(2);
    At<Engine::Button>("CanvasMain/HomePanel/OptionsButton")->Press();
    Frames(1);
    At<Engine::Button>("CanvasMain/Options/Panel/ControlsButton")->Press();
    Frames(1);
    const std::string panel = "CanvasMain/Options/Controls/Panel/";
    auto* screen = At<Harnvik::ControlsScreen>("CanvasMain/Options/Controls");
    ASSERT_TRUE(screen && screen->_capture);
    Engine::Node* cover = screen->_capture.Get();
    // The node that the controls screen hides while it is open, here the options panel. It is held
    // by pointer because it is inactive now and is checked again after Back.
    Engine::Node* optionsPanel = screen->_hide.Get();
    ASSERT_TRUE(optionsPanel);
    EXPECT_FALSE(optionsPanel->ActiveSelf());
    // Looks the label up anew on each call, by a path under the menu's controls panel, so it can
    // be used only while that screen is open.
    auto label = [&](const std::string& button) { return At<Engine::Text>(panel + button + "/Label"); };
    auto tap = [&](InputEvent down, InputEvent up) {
        services.input->Inject(down);
        Frames(1);
        services.input->Inject(up);
        Frames(1);
    };
    auto tapKey = [&](KeyCode key) { tap(InputEvent::KeyDown(key), InputEvent::KeyUp(key)); };
    // Stays valid as a view of the store for the whole test: it is read again after the store has
    // been reset and loaded, and after Reset restores the defaults.
    const Harnvik::KeyBindings& bindings = Harnvik::BindingsStore::Current();
    // The digit in a control's name is the binding slot plus one: Jump1 shows slot 0 of Jump and
    // Jump2 shows slot 1.
    EXPECT_EQ(label("Jump1")->text, "Space");
    EXPECT_EQ(label("Jump2")->text, "Pad A");

    At<Engine::Button>(panel + "Jump1")->Press();
    // The capture has to be up and waiting before the key arrives, so a frame runs between the
    // press on the binding and the key.
    Frames(1);
    EXPECT_TRUE(cover->ActiveSelf()) << "the waiting capture covers the screen";
    tapKey(KeyCode::J);
    EXPECT_FALSE(cover->ActiveSelf());
    EXPECT_EQ(bindings.Get(BindingAction::Jump, 0), Harnvik::InputBinding::Key(KeyCode::J));
    EXPECT_EQ(label("Jump1")->text, "J");
    EXPECT_EQ(label("Jump1")->color, Engine::Color::White());

    // The same key for reloading: both drawn in red, the message names the other action.
    At<Engine::Button>(panel + "Reload2")->Press();
    Frames(1);
    tapKey(KeyCode::J);
    EXPECT_EQ(At<Engine::Text>(panel + "Message")->text, "J is also bound to Jump");
    EXPECT_NE(label("Reload2")->color, Engine::Color::White());
    EXPECT_NE(label("Jump1")->color, Engine::Color::White());

    // A mouse button binds; Esc cancels and leaves the binding; Delete clears it.
    At<Engine::Button>(panel + "Scope2")->Press();
    Frames(1);
    // Mouse button 2 is stored as a key code like any other: after the reload below, slot 1 of
    // Scope must equal KeyCode::Mouse2.
    tap(InputEvent::MouseDown(2), InputEvent::MouseUp(2));
    EXPECT_EQ(label("Scope2")->text, "Middle Mouse");
    At<Engine::Button>(panel + "Use1")->Press();
    Frames(1);
    tapKey(KeyCode::Escape);
    EXPECT_EQ(label("Use1")->text, "F");
    // The message is empty although Reload2 still shares J with Jump at this point: it speaks of
    // the latest capture, not of every clash on the screen.
    EXPECT_EQ(At<Engine::Text>(panel + "Message")->text, "");
    At<Engine::Button>(panel + "Reload2")->Press();
    Frames(1);
    tapKey(KeyCode::Delete);
    EXPECT_EQ(label("Reload2")->text, "-");
    // Clearing one binding has to repaint the other one as well, so the colours cannot be worked
    // out for the changed row alone.
    EXPECT_EQ(label("Jump1")->color, Engine::Color::White()) << "no clash left";

    At<Engine::Button>(panel + "BackButton")->Press();
    Frames(1);
    EXPECT_TRUE(optionsPanel->ActiveSelf());
    // As with the options, memory is cleared before Load so that the two bindings checked next are
    // known to come from the file.
    Harnvik::BindingsStore::ResetForTests();
    ASSERT_EQ(Harnvik::BindingsStore::Load(), Harnvik::BindingsStore::LoadResult::Loaded);
    EXPECT_EQ(bindings.Get(BindingAction::Jump, 0), Harnvik::InputBinding::Key(KeyCode::J));
    EXPECT_EQ(bindings.Get(BindingAction::Scope, 1), Harnvik::InputBinding::Key(KeyCode::Mouse2));

    At<Engine::Button>("CanvasMain/Options/Panel/ControlsButton")->Press();
    Frames(1);
    EXPECT_EQ(label("Jump1")->text, "J") << "the screen shows the bindings in force";
    At<Engine::Button>(panel + "ResetButton")->Press();
    // Checked without running a frame: the defaults and the labels must both be in place when the
    // press returns.
    EXPECT_EQ(bindings, Harnvik::KeyBindings::Defaults());
    EXPECT_EQ(label("Jump1")->text, "Space");

    Engine::PlayerPrefs::SetString("CurrentLevel", "1");
    ASSERT_TRUE(world.Scenes().LoadNow("play"));
    Frames(2);
    auto* manager = world.FindComponent<Harnvik::GameManager>();
    ASSERT_NE(manager, nullptr);
    tapKey(KeyCode::Escape);
    ASSERT_TRUE(manager->IsGameStopped());
    At<Engine::Button>("Canvas/PausePanel/OptionsButton")->Press();
    Frames(1);
    At<Engine::Button>("Canvas/Options/Panel/ControlsButton")->Press();
    Frames(1);
    At<Engine::Button>("Canvas/Options/Controls/Panel/Jump1")->Press();
    Frames(1);
    tapKey(KeyCode::Escape);
    EXPECT_TRUE(manager->IsGameStopped()) << "the Esc belonged to the capture";
    // Found while the screen is open and kept, because the last checks read its two panels after
    // both have closed.
    auto* pausedScreen = At<Harnvik::ControlsScreen>("Canvas/Options/Controls");
    ASSERT_TRUE(pausedScreen && pausedScreen->_panel && pausedScreen->_hide);
    EXPECT_TRUE(pausedScreen->_panel->ActiveSelf());
    // Not capturing, the pause key resumes the game and closes both screens.
    tapKey(KeyCode::Escape);
    EXPECT_FALSE(manager->IsGameStopped());
    // Gives the open screens a further frame to notice that the game runs again and to close
    // themselves.
    Frames(1);
    EXPECT_FALSE(pausedScreen->_panel->ActiveSelf());
    EXPECT_FALSE(pausedScreen->_hide->ActiveSelf());
    EXPECT_TRUE(capture.Errors().empty()) << (capture.Errors().empty() ? "" : capture.Errors()[0]);
}

// Binding with the pad alone: A on a binding starts the capture, and the pad button pressed
// next is the binding; it neither moves the menu selection nor, on its release, presses again.
TEST_F(MenuScene, APadBindsAPadButtonInTheControlsScreen) {
    using Harnvik::BindingAction;
    struct ResetBindings {
        ~ResetBindings() { Harnvik::BindingsStore::ResetForTests(); }
    } reset;
    Engine::Cursor::SetLockState(Engine::CursorLockMode::None);
    ASSERT_TRUE(world.Scenes().LoadNow("menu"));
    Frames(2);
    At<Engine::Button>("CanvasMain/HomePanel/OptionsButton")->Press();
    Frames(1);
    At<Engine::Button>("CanvasMain/Options/Panel/ControlsButton")->Press();
    Frames(1);
    const std::string panel = "CanvasMain/Options/Controls/Panel/";
    auto* screen = At<Harnvik::ControlsScreen>("CanvasMain/Options/Controls");
    ASSERT_TRUE(screen && screen->_capture);
    auto* nav = world.GetService<Engine::PadNavigation>();
    auto tap = [&](Engine::PadButton button) {
        services.input->Inject(Engine::InputEvent::PadDown(button));
        Frames(1);
        services.input->Inject(Engine::InputEvent::PadUp(button));
        Frames(1);
    };
    Engine::Button* jump2 = At<Engine::Button>(panel + "Jump2");
    // The selection is set directly instead of walking to the button, so the test does not depend
    // on the layout of the screen.
    nav->Select(jump2);
    // This tap includes the release of A, and the capture must still be waiting afterwards: the
    // press that opens a capture is not itself taken as the binding.
    tap(Engine::PadButton::A);
    EXPECT_TRUE(screen->_capture->ActiveSelf()) << "A on the binding waits for the next button";
    // A d-pad direction is used because it would normally move the selection, which shows whether
    // the capture keeps the press from the menu.
    tap(Engine::PadButton::DPadLeft);
    EXPECT_FALSE(screen->_capture->ActiveSelf());
    EXPECT_EQ(Harnvik::BindingsStore::Current().Get(BindingAction::Jump, 1).Name(), "Pad:DPadLeft");
    EXPECT_EQ(nav->Selected(), jump2) << "the captured d-pad press did not move the selection";
    // The first A opens the capture again and the second becomes the binding, replacing the d-pad
    // button in slot 1. If its release reached the still selected button, the cover would be
    // active at the last check.
    tap(Engine::PadButton::A);
    tap(Engine::PadButton::A);  // captured: its release must not start another capture
    EXPECT_EQ(Harnvik::BindingsStore::Current().Get(BindingAction::Jump, 1).Name(), "Pad:A");
    EXPECT_FALSE(screen->_capture->ActiveSelf());
}
