// The menu components on small scenes built in code: level buttons, weapon paging, the loading
// display of the weapon preview, the settings screen, the splash timer and the level select's
// reset of a frozen play scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/menus/BoughtWeaponPreview.h"
#include "game/menus/LockUnlockButton.h"
#include "game/menus/SaveLoad.h"
#include "game/menus/SettingsPreview.h"
#include "game/menus/SplashScreen.h"
#include "game/menus/SplashScreen1.h"
#include "game/menus/levelselectmanager.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/scenes/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/support/TempDataFolder.h"

using Engine::Node;

namespace {

// Every test starts in the "menu" scene with an empty load record. SaveLoad keeps its settings in
// static state, which would leak from one test into the next, so it is reset both before and
// after.
class MenuWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Harnvik::SaveLoad::ResetForTests();
        // The order fixes the build indices: splash 0, menu 1, play 2. The Play test relies on
        // index 2 being "play".
        world.Scenes().SetBuildList({"splash", "menu", "play"});
        world.Scenes().SetLoader([this](const std::string& name) {
            loads.push_back(name);
            // Sampled while the load is under way, because a check made afterwards could not tell
            // whether the weapon was stored before or after the new scene came in. A value of -1
            // means no key was stored at that moment.
            weaponIndexAtLoad = Engine::PlayerPrefs::GetInt("WeaponIndex", -1);
            Engine::LoadedScene scene;
            scene.roots.push_back(std::make_unique<Node>(name + "Root"));
            return std::optional<Engine::LoadedScene>(std::move(scene));
        });
        ASSERT_TRUE(world.Scenes().LoadNow("menu"));
        // Loading the menu went through the loader too, so without this every check on the record
        // would find an extra "menu" in front.
        loads.clear();
    }
    void TearDown() override { Harnvik::SaveLoad::ResetForTests(); }
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }

    // Declared before the world, so it is built first and destroyed last: the folder still exists
    // while the nodes are torn down.
    TestSupport::TempDataFolder data;
    Engine::World world;
    std::vector<std::string> loads;
    int weaponIndexAtLoad = -100;
};

// ---- level buttons --------------------------------------------------------------------------

struct LevelButton {
    // Plain pointers into the scene, valid only until the node that holds them is destroyed.
    Engine::Button* button;
    Engine::Image* lock;
    Engine::Text* number;
};

// Builds a button that looks open and locked at once: it can be pressed, its lock icon is on and
// its number reads "?". Whatever LockUnlockButton changes or leaves alone therefore shows in the
// checks. The level number is carried only by the node's name, after the '#'.
LevelButton MakeLevelButton(Engine::World& world, Node* parent, const std::string& name) {
    Node* node = world.CreateNode(name, parent);
    // The button's own node carries an Image as well, so the lock icon is not the first Image in
    // this subtree.
    node->AddComponent<Engine::Image>();
    LevelButton b{node->AddComponent<Engine::Button>(), nullptr, nullptr};
    node->AddComponent<LockUnlockButton>();
    b.number = world.CreateNode("Number", node)->AddComponent<Engine::Text>();
    b.number->text = "?";
    b.lock = world.CreateNode("Lock", node)->AddComponent<Engine::Image>();
    return b;
}

// The levels are picked to tell a numeric comparison from a textual one. With "9" unlocked, "10",
// "11" and "19" sort before "9" as text and would wrongly open; as numbers they stay locked.
TEST_F(MenuWorld, LevelButtonsOpenUpToTheUnlockedLevelByNumber) {
    const struct {
        const char* unlocked;  // nullptr: a first run, no key stored
        std::vector<int> open, locked;
    } cases[] = {
        {nullptr, {1}, {2, 5, 10}},
        {"5", {1, 2, 5}, {6, 10, 50}},
        {"9", {1, 9}, {10, 11, 19, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unlocked ? c.unlocked : "first run");
        // Clears what the previous case stored, otherwise the first-run case would depend on its
        // place in the table.
        Engine::PlayerPrefs::DeleteAll();
        if (c.unlocked) Engine::PlayerPrefs::SetString("UnlockedLevel", c.unlocked);
        Node* canvas = world.CreateNode("Levels");
        std::vector<std::pair<int, LevelButton>> buttons;
        for (int level : c.open)
            buttons.emplace_back(level, MakeLevelButton(world, canvas, "Level#" + std::to_string(level)));
        for (int level : c.locked)
            buttons.emplace_back(level, MakeLevelButton(world, canvas, "Level#" + std::to_string(level)));
        Frames(1);
        // On a first run the buttons also store the starting value "1"; a value that already
        // exists is left as it was.
        EXPECT_EQ(Engine::PlayerPrefs::GetString("UnlockedLevel"), c.unlocked ? c.unlocked : "1");
        for (const auto& [level, b] : buttons) {
            const bool open = std::find(c.open.begin(), c.open.end(), level) != c.open.end();
            EXPECT_EQ(b.number->text, std::to_string(level));
            EXPECT_EQ(b.button->interactable, open) << "level " << level;
            EXPECT_EQ(b.lock->Enabled(), !open) << "lock icon of level " << level;
        }
        // The canvas goes away and a frame passes before the next case builds its own canvas under
        // the same name.
        world.Destroy(canvas);
        Frames(1);
    }
}

// With level 3 unlocked, a 7 read from either name would disable the button, so a button that can
// still be pressed shows that no level was taken from it. Without a '#' even the text stays "?";
// with one, the part after it is shown although it is not a number.
TEST_F(MenuWorld, OddlyNamedLevelButtonsKeepTheirDesignedLook) {
    Engine::PlayerPrefs::SetString("UnlockedLevel", "3");
    Node* canvas = world.CreateNode("Levels");
    LevelButton noHash = MakeLevelButton(world, canvas, "Level7");
    LevelButton word = MakeLevelButton(world, canvas, "Level#seven");
    Frames(1);
    EXPECT_TRUE(noHash.button->interactable);
    EXPECT_TRUE(noHash.lock->Enabled());
    EXPECT_EQ(noHash.number->text, "?");
    EXPECT_TRUE(word.button->interactable);
    EXPECT_TRUE(word.lock->Enabled());
    EXPECT_EQ(word.number->text, "seven");
}

// Level 12 equals the unlocked level, which is the upper edge of what counts as open.
TEST_F(MenuWorld, PressingAnOpenLevelStoresItAndLeavesTheLevelCanvas) {
    Engine::PlayerPrefs::SetString("UnlockedLevel", "12");
    Node* mainCanvas = world.CreateNode("CanvasMain");
    Node* levelCanvas = world.CreateNode("CanvasLevel");
    auto* select = world.CreateNode("LevelSelect")->AddComponent<levelselectmanager>();
    select->CanvasMain = mainCanvas;
    select->CanvasLevel = levelCanvas;
    LevelButton twelve = MakeLevelButton(world, levelCanvas, "Level#12");
    Frames(1);
    EXPECT_FALSE(levelCanvas->ActiveSelf()) << "the menu opens on the main canvas";
    select->ShowLevels();
    // The first frame hid the level canvas, so this one runs with the canvas shown before the
    // button is pressed.
    Frames(1);
    twelve.button->Press();
    EXPECT_EQ(Engine::PlayerPrefs::GetString("CurrentLevel"), "12");
    EXPECT_FALSE(levelCanvas->ActiveSelf());
}

// Sets the three global values a paused play scene could leave behind, then checks that the level
// select puts each of them back. CanvasMain is not assigned here, so the component also has to
// cope without it.
TEST_F(MenuWorld, LevelSelectUndoesAFrozenPlayScene) {
    Engine::Time::SetTimeScale(0.0f);
    Engine::AudioListener::SetVolume(0.2f);
    Engine::Screen::SetSleepTimeout(30);
    Node* levelCanvas = world.CreateNode("CanvasLevel");
    Node* holder = world.CreateNode("LevelSelect");
    // The component is added to an inactive node so that CanvasLevel is assigned before its
    // activation code runs.
    holder->SetActive(false);
    auto* select = holder->AddComponent<levelselectmanager>();
    select->CanvasLevel = levelCanvas;
    holder->SetActive(true);
    // No frame has run yet, so time scale, volume and the sound key must be restored by the
    // activation itself. The canvas and the sleep timeout are checked only after a frame.
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(Engine::AudioListener::Volume(), 1.0f);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("soundEnabled"), 1);
    Frames(1);
    EXPECT_FALSE(levelCanvas->ActiveSelf());
    EXPECT_EQ(Engine::Screen::SleepTimeout(), Engine::Screen::NeverSleep);
}

// ---- weapon preview ---------------------------------------------------------------------------

struct WeaponPanel {
    // The order of the fields matters, since MakeWeaponPanel fills this struct by position.
    Harnvik::BoughtWeaponPreview* preview;
    std::vector<Node*> weapons;
    Node *previous, *next, *loading;
    Engine::Text *name, *percent;
    Engine::Slider* bar;
};

WeaponPanel MakeWeaponPanel(Engine::World& world, const std::vector<std::string>& names) {
    Node* panel = world.CreateNode("WeaponPanel");
    WeaponPanel w{panel->AddComponent<Harnvik::BoughtWeaponPreview>(),
                  {},
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr};
    for (const auto& n : names) w.weapons.push_back(world.CreateNode(n, panel));
    w.previous = world.CreateNode("Previous", panel);
    w.next = world.CreateNode("Next", panel);
    w.name = world.CreateNode("Name", panel)->AddComponent<Engine::Text>();
    // The loading display is a root node of its own, not a child of the panel, so hiding the panel
    // does not hide it and it can be kept across a scene load by itself.
    w.loading = world.CreateNode("Loading");
    w.loading->SetActive(false);
    w.percent = world.CreateNode("Percent", w.loading)->AddComponent<Engine::Text>();
    w.bar = world.CreateNode("Bar", w.loading)->AddComponent<Engine::Slider>();
    w.bar->SetMaxValue(100.0f);
    // The order of the names becomes the paging order: the first name is index 0.
    for (Node* n : w.weapons) w.preview->_weapons.emplace_back(n);
    w.preview->_previousButton = w.previous;
    w.preview->_nextButton = w.next;
    w.preview->_weaponNameText = w.name;
    w.preview->_downloadingPreview = w.loading;
    w.preview->_progressText = w.percent;
    w.preview->_progressSlider = w.bar;
    return w;
}

// Counts each node's own flag and not its visibility on screen, so the result holds even while the
// parent panel is hidden, as it is after the setup frame.
int VisibleCount(const std::vector<Node*>& nodes) {
    return static_cast<int>(
        std::count_if(nodes.begin(), nodes.end(), [](Node* n) { return n->ActiveSelf(); }));
}

// With a single weapon, index 0 is both first and last. The rule for the first weapon wins:
// previous is hidden, and next stays although there is nothing after it.
TEST_F(MenuWorld, OneWeaponHidesPreviousAndNextWrapsToItself) {
    WeaponPanel w = MakeWeaponPanel(world, {"Rifle"});
    Frames(1);
    EXPECT_FALSE(w.preview->GetNode().ActiveSelf()) << "the panel hides itself after its setup";
    // Each pass checks before it presses, so the first one covers the state left by the setup and
    // the other two cover the state after a wrap.
    for (int press = 0; press < 3; ++press) {
        EXPECT_TRUE(w.weapons[0]->ActiveSelf());
        EXPECT_FALSE(w.previous->ActiveSelf());
        EXPECT_TRUE(w.next->ActiveSelf());
        EXPECT_EQ(w.name->text, "Rifle");
        w.preview->ShowNextWeapon();
    }
}

TEST_F(MenuWorld, WeaponPagingShowsExactlyOneAndPreviousUndoesNext) {
    WeaponPanel w = MakeWeaponPanel(world, {"Rifle", "Pistol", "Sniper"});
    Frames(1);
    // Each row gives the state after its press, starting from index 0. Previous is hidden at index
    // 0 and next at index 2, yet both calls still wrap when made there: next takes 2 to 0, and
    // previous takes 0 to 2. The last two rows go 1, 2, 1 to show that previous undoes next.
    const struct {
        bool next;
        int index;
        bool previousShown, nextShown;
    } steps[] = {
        {true, 1, true, true},   {true, 2, true, false}, {true, 0, false, true},  // wraps past the last
        {false, 2, true, false},                                                  // wraps below the first
        {false, 1, true, true},  {true, 2, true, false}, {false, 1, true, true},
    };
    for (const auto& s : steps) {
        if (s.next)
            w.preview->ShowNextWeapon();
        else
            w.preview->ShowPreviousWeapon();
        EXPECT_EQ(w.preview->_currentWeaponIndex, s.index);
        EXPECT_EQ(VisibleCount(w.weapons), 1);
        EXPECT_TRUE(w.weapons[static_cast<std::size_t>(s.index)]->ActiveSelf());
        EXPECT_EQ(w.name->text, w.weapons[static_cast<std::size_t>(s.index)]->Name());
        EXPECT_EQ(w.previous->ActiveSelf(), s.previousShown);
        EXPECT_EQ(w.next->ActiveSelf(), s.nextShown);
    }
}

TEST_F(MenuWorld, PlayWritesSettingsAndWeaponThenLoadsBuildIndexTwoJumpingTo100) {
    WeaponPanel w = MakeWeaponPanel(world, {"Rifle", "Pistol"});
    world.DontDestroyOnLoad(w.loading);  // read after the play scene replaced the menu
    Frames(1);
    // The setup frame hid the panel, so it is shown again, as it would be when Play is pressed.
    w.preview->GetNode().SetActive(true);
    w.preview->ShowNextWeapon();
    // Differs from the default of 30, so reading 55 back later proves that Play wrote the file.
    Harnvik::SaveLoad::SetTouchpadSensitivity(55.0f);
    w.preview->Play();
    EXPECT_TRUE(w.loading->ActiveSelf());
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("WeaponIndex", -1), 1);
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "playerPreferences.tpsn"));

    std::vector<std::string> shown;
    // The limit of 30 frames turns a load that never finishes into a failed check instead of a
    // hang.
    for (int frame = 0; frame < 30 && world.Scenes().ActiveSceneName() != "play"; ++frame) {
        Frames(1);
        // Repeated texts are stored once, so the entry before the last is the final display that
        // differed from "100%".
        if (shown.empty() || shown.back() != w.percent->text) shown.push_back(w.percent->text);
    }
    ASSERT_EQ(loads, std::vector<std::string>{"play"}) << "build index 2";
    EXPECT_EQ(weaponIndexAtLoad, 1) << "the weapon is stored before the play scene starts";
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.back(), "100%");
    const std::string before = shown[shown.size() - 2];
    // std::stoi stops at the percent sign, so "90%" gives 90.
    EXPECT_LE(std::stoi(before), 90) << "the display jumps from at most 90% to 100%";
    // Wipes the settings in memory, so the 55 checked below can come only from the file.
    Harnvik::SaveLoad::ResetForTests();
    ASSERT_EQ(Harnvik::SaveLoad::LoadPlayerPreferences(), Harnvik::SaveLoad::LoadResult::Loaded);
    EXPECT_EQ(Harnvik::SaveLoad::TouchpadSensitivity(), 55.0f);
}

// Play has to write the settings first and go on only if that worked. After a failure the loading
// display stays hidden, no scene is loaded and no weapon is stored, and exactly one error is
// logged.
TEST_F(MenuWorld, FailedSettingsWriteKeepsTheMenu) {
    WeaponPanel w = MakeWeaponPanel(world, {"Rifle"});
    Frames(1);
    w.preview->GetNode().SetActive(true);
    std::filesystem::create_directory(data.Path() / "playerPreferences.tpsn");  // a folder in its way
    Engine::LogCapture log;
    w.preview->Play();
    // Leaves time for a load to show itself, since Play's load goes on over later frames.
    Frames(20);
    EXPECT_FALSE(w.loading->ActiveSelf());
    EXPECT_TRUE(loads.empty());
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("WeaponIndex"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

// ---- settings screen ----------------------------------------------------------------------------

TEST_F(MenuWorld, SettingsScreenShowsTheFileAndEditsMemoryOnly) {
    // The file gets two changed values, while the touchpad sensitivity is saved at its default of
    // 30.
    Harnvik::SaveLoad::SetIsAutoShoot(true);
    Harnvik::SaveLoad::SetTouchpadAimingSensitivity(21.0f);
    ASSERT_TRUE(Harnvik::SaveLoad::SavePlayerPreferences());
    // Memory is back to the defaults, so the true and the 21 shown later must have been read from
    // the file by the screen.
    Harnvik::SaveLoad::ResetForTests();

    Node* panel = world.CreateNode("Settings");
    auto* settings = panel->AddComponent<Harnvik::SettingsPreview>();
    auto* toggle = world.CreateNode("AutoShoot", panel)->AddComponent<Engine::Toggle>();
    // Starts opposite to the saved value, so the screen has to set the toggle itself.
    toggle->SetIsOnWithoutNotify(false);
    auto* sensitivity = world.CreateNode("Sensitivity", panel)->AddComponent<Engine::Slider>();
    auto* aiming = world.CreateNode("Aiming", panel)->AddComponent<Engine::Slider>();
    for (auto* s : {sensitivity, aiming}) {
        s->SetMinValue(1.0f);
        s->SetMaxValue(100.0f);
    }
    settings->_autoShootToggle = toggle;
    settings->_touchpadSensitivitySlider = sensitivity;
    settings->_touchpadAimingSensitivitySlider = aiming;
    Frames(1);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(sensitivity->Value(), 30.0f);
    EXPECT_EQ(aiming->Value(), 21.0f);

    // The handlers take no argument and read the widget, so the widget has to be moved before its
    // handler is called.
    sensitivity->SetValue(70.0f);
    settings->TouchpadSensitivityChanged();
    toggle->SetIsOn(false);
    settings->AutoShootToggleChanged();
    EXPECT_EQ(Harnvik::SaveLoad::TouchpadSensitivity(), 70.0f);
    EXPECT_FALSE(Harnvik::SaveLoad::IsAutoShoot());
    // Loading replaces the 70 in memory with what is on disk. Getting 30 back shows that the edits
    // never reached the file.
    Harnvik::SaveLoad::LoadPlayerPreferences();
    EXPECT_EQ(Harnvik::SaveLoad::TouchpadSensitivity(), 30.0f) << "nothing was written before Play or Quit";
}

// ---- splash ---------------------------------------------------------------------------------------

TEST_F(MenuWorld, SplashWaitsThreeSecondsAtAnyFrameRate) {
    // A splash that counted frames would fail here: 180 frames last 3 s at 60 fps but 9 s at 20
    // fps.
    for (double fps : {20.0, 60.0, 144.0}) {
        SCOPED_TRACE(fps);
        ASSERT_TRUE(world.Scenes().LoadNow("splash"));
        // Going back to the splash scene is itself recorded as a load and would end the wait below
        // at once.
        loads.clear();
        world.CreateNode("Splash")->AddComponent<SplashScreen>();
        // The world's clock runs on between the passes, so the wait is measured from here and not
        // from zero.
        const double start = world.GetClock().time;
        while (loads.empty() && world.GetClock().time - start < 10.0) Frames(1, 1.0 / fps);
        ASSERT_EQ(loads, std::vector<std::string>{"menu"});
        // The load may come up to one and a half frames off: 0.075 s at 20 fps, about 0.01 s at
        // 144 fps.
        EXPECT_NEAR(world.GetClock().time - start, 3.0, 1.5 / fps);
    }
}

// The turn is a fixed step per frame, not a speed: three long frames add 15 degrees, and three
// much shorter ones add the same 15 again, which makes 30. The first frame already counts.
TEST_F(MenuWorld, SpinnerTurnsFiveDegreesPerFrame) {
    Node* spinner = world.CreateNode("Spinner");
    world.CreateNode("Splash")->AddComponent<SplashScreen1>()->loadingspinner = spinner;
    Frames(3, 1.0 / 30.0);
    EXPECT_NEAR(spinner->LocalEulerAngles().z, 15.0f, 1e-3f);
    Frames(3, 1.0 / 144.0);
    EXPECT_NEAR(spinner->LocalEulerAngles().z, 30.0f, 1e-3f);
}

}  // namespace
