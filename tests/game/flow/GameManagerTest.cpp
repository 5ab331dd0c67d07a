/*
 * Runs the game manager through a level's life: pause, resume, death, victory, replay, the way
 * home and loads that fail. Flow builds a small scene in code, and Broadcast, FailedLoad and
 * Levels extend it. A test calls a manager method or sets the kill count, steps frames, then reads
 * panels, time scale, stored levels and node positions. The kill count, the goal, the stored
 * preferences and the time scale are global, so SetUp resets the first two and the current level,
 * while tests put the time scale back where they need to. The level must be stored before the
 * frame or wake-up that reads it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/ads/ReklamScript.h"
#include "game/common/IGameNotifier.h"
#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/input/DesktopInputController.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/store/DataFolder.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/support/TempDataFolder.h"

using namespace Harnvik;
using Engine::Node;

namespace {
// One list for all listeners, so it also keeps the order in which they were told. Clear it just
// before the call under test, or earlier events will count.
std::vector<std::string> g_told;

// A component as well as a notifier, so it goes away with its node; that is how the tests make a
// registered notifier disappear.
struct Listener : Engine::Component, IGameNotifier {
    std::string name;
    void GameResumed() override { g_told.push_back(name + ".Resumed"); }
    void GameStopped() override { g_told.push_back(name + ".Stopped"); }
    void GameEnded() override { g_told.push_back(name + ".Ended"); }
};

// Derives from the player to reach _isAlive. Kill() flips that flag and does nothing more, so a
// test that wants the level to end calls EndGame itself.
struct TestPlayer : PlayerBehaviour {
    void Kill() { _isAlive = false; }
};

/// A play scene made in code: manager with its panels, a player, and a scene loader that
/// rebuilds the same scene.
class Flow : public ::testing::Test {
protected:
    void SetUp() override {
        g_told.clear();
        // The count and the goal are statics and would otherwise carry over from the test before.
        GameManager::deathtoll = 0;
        GameManager::maxno = 1000;  // level 70 keeps it: the goal stays out of reach
        Engine::PlayerPrefs::SetString("CurrentLevel", "70");  // outside the tables: no groups, no moves
        // The position in this list is the build index: "Menu" is 1, which the test of going home
        // relies on.
        world.Scenes().SetBuildList({"Splash", "Menu", "Play"});
        // The lambda captures this and reads brokenScene at load time, so a test can break a scene
        // or mend it between two loads. An empty optional stands for a failed load.
        world.Scenes().SetLoader([this](const std::string& name) {
            if (name == brokenScene) {
                Engine::Log::Error("Scene '" + name + "' cannot be read");  // as the content loader says it
                return std::optional<Engine::LoadedScene>();
            }
            Engine::LoadedScene scene;
            // A loaded scene holds just this root and no manager. The tests use that:
            // "GameManager" gone and "PlayRoot" or "MenuRoot" present means the new scene has
            // taken over.
            scene.roots.push_back(std::make_unique<Node>(name + "Root"));
            return std::optional<Engine::LoadedScene>(std::move(scene));
        });
        // Loaded before the nodes are made, so they join the running scene and go when it is
        // replaced, apart from the canvas, which is kept.
        ASSERT_TRUE(world.Scenes().LoadNow("Play"));

        // The panels survive scene changes so a test can read what the last frame showed.
        Node* ui = world.CreateNode("Canvas");
        world.DontDestroyOnLoad(ui);
        pause = world.CreateNode("Pause", ui);
        gameOver = world.CreateNode("GameOver", ui);
        loading = world.CreateNode("Loading", ui);
        victory = world.CreateNode("Victory", ui);
        // Hidden by hand here. The other three panels are left as created, so the first frame has
        // something to hide.
        victory->SetActive(false);
        progressText = world.CreateNode("Percent", loading)->AddComponent<Engine::Text>();
        progressBar = world.CreateNode("Bar", loading)->AddComponent<Engine::Slider>();
        // The bar is filled in percent, so its top has to be 100 for a finished load to fill it.
        progressBar->SetMaxValue(100.0f);

        // The input controller first: the player looks it up when it wakes.
        Node* input = world.CreateNode("Input");
        input->SetTag(Tags::InputController);
        controller = input->AddComponent<DesktopInputController>();
        controller->_showInputInformation = false;

        Node* playerNode = world.CreateNode("Player");
        playerNode->SetTag(Tags::Player);
        playerNode->SetLayer(Engine::LayerMask::NameToLayer("Player"));
        player = playerNode->AddComponent<TestPlayer>();

        Node* gm = world.CreateNode("GameManager");
        gm->SetTag(Tags::GameManager);
        manager = gm->AddComponent<GameManager>();
        // Assigned after AddComponent, so the manager cannot depend on these when it wakes; they
        // are in place by the first frame. Call Frames(1) before testing anything that needs the
        // start to have run.
        manager->_pauseObject = pause;
        manager->_gameOverObject = gameOver;
        manager->_downloadObject = loading;
        manager->_progressText = progressText;
        manager->_progressBar = progressBar;
        manager->VictoryPanel = victory;
    }
    // The node and the listener share the name, so a test can destroy "B" by node name and look
    // for "B.Stopped" in the list. The manager is told by hand; the listener does not register
    // itself.
    Listener* AddListener(const std::string& name) {
        auto* l = world.CreateNode(name)->AddComponent<Listener>();
        l->name = name;
        manager->AddGameNotifier(l);
        return l;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0 / 60.0);
    }

    // Declared ahead of the world, so it is destroyed after it, and the stored data has a place
    // for as long as nodes live.
    TestSupport::TempDataFolder data;
    std::string brokenScene;  // the loader fails on this one
    Engine::World world;
    Node *pause = nullptr, *gameOver = nullptr, *loading = nullptr, *victory = nullptr;
    Engine::Text* progressText = nullptr;
    Engine::Slider* progressBar = nullptr;
    TestPlayer* player = nullptr;
    GameManager* manager = nullptr;
    DesktopInputController* controller = nullptr;
};
}  // namespace

TEST_F(Flow, StartHidesPanelsAndNoNotifierStopStillPauses) {
    Frames(1);
    EXPECT_FALSE(pause->ActiveSelf());
    EXPECT_FALSE(gameOver->ActiveSelf());
    EXPECT_FALSE(loading->ActiveSelf());
    // The request count is kept across tests, so the difference is checked, not the total.
    const int adsBefore = ReklamScript::VideoAdRequests();
    manager->StopGame();
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(pause->ActiveSelf());
    EXPECT_TRUE(manager->IsGameStopped());
    EXPECT_EQ(ReklamScript::VideoAdRequests(), adsBefore + 1);
}

namespace {
// removed holds the notifiers destroyed before the stop, told the exact messages in order, and
// left the number still registered afterwards.
struct BroadcastCase {
    std::vector<std::string> removed;
    std::vector<std::string> told;
    std::size_t left;
};
class Broadcast : public Flow, public ::testing::WithParamInterface<BroadcastCase> {};
}  // namespace

// Dropping an entry during the walk moves the next one into its index, which then has to be looked
// at again. With A, B, C, D and both B and C gone, index 1 holds B, then C, then D, and D must
// still be told.
TEST_P(Broadcast, DropsRemovedNotifiersAndTellsTheOneTakingTheIndex) {
    const BroadcastCase& c = GetParam();
    Frames(1);
    for (const char* n : {"A", "B", "C", "D"}) AddListener(n);
    for (const auto& name : c.removed) world.Destroy(world.FindNode(name));
    // A frame between the destroy and the stop, so the notifiers are gone by the time the manager
    // walks its list.
    Frames(1);
    g_told.clear();
    manager->StopGame();
    EXPECT_EQ(g_told, c.told);
    // Counted after the stop, so the dead entries must be off the list by then, not merely passed
    // over.
    EXPECT_EQ(manager->NotifierCount(), c.left);
}

INSTANTIATE_TEST_SUITE_P(Removed, Broadcast,
                         ::testing::Values(BroadcastCase{{"B"}, {"A.Stopped", "C.Stopped", "D.Stopped"}, 3},
                                           BroadcastCase{{"B", "C"}, {"A.Stopped", "D.Stopped"}, 2},
                                           BroadcastCase{{"A"}, {"B.Stopped", "C.Stopped", "D.Stopped"}, 3},
                                           BroadcastCase{{"C", "D"}, {"A.Stopped", "B.Stopped"}, 2}),
                         [](const ::testing::TestParamInfo<BroadcastCase>& c) {
                             // Joins the removed names into the test's name, such as "BAndC". Test
                             // names may hold letters, digits and underscores, and must differ
                             // within the suite.
                             std::string name;
                             for (const std::string& n : c.param.removed)
                                 name += (name.empty() ? "" : "And") + n;
                             return name;
                         });

TEST_F(Flow, ResumeRefusedWhilePlayerDead) {
    Frames(1);
    manager->StopGame();
    // Killed after the stop, so the game is paused with a dead player when the resume is asked
    // for; nothing may change.
    player->Kill();
    manager->ResumeGame();
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(pause->ActiveSelf());
}

TEST_F(Flow, ResumeRefusedAfterReplayStarts) {
    Frames(1);
    AddListener("A");
    manager->ReplayByButton();
    // Clears whatever the replay itself reported, so the list shows what the resume alone told.
    g_told.clear();
    manager->ResumeGame();
    EXPECT_TRUE(g_told.empty());
}

TEST_F(Flow, EndGameKeepsTheTimeScaleAndRepeatsItsSteps) {
    Frames(1);
    AddListener("A");
    // Set to a known value first, so the check below shows that ending the game, unlike stopping
    // it, leaves time running.
    Engine::Time::SetTimeScale(1.0f);
    GameManager::deathtoll = 1;  // below the goal (level 1's two)
    manager->EndGame();
    manager->EndGame();
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(gameOver->ActiveSelf());
    EXPECT_TRUE(manager->IsGameEnded());
    EXPECT_EQ(GameManager::deathtoll, 0);
    // EndGame does not guard against being called again: the second call tells the listeners once
    // more. A listener has to put up with repeated ends.
    EXPECT_EQ(g_told, (std::vector<std::string>{"A.Ended", "A.Ended"}));
}

TEST_F(Flow, ReplayShowsProgressAndFullBarAtNinetyPercent) {
    Frames(1);
    manager->ReplayByButton();
    EXPECT_TRUE(loading->ActiveSelf());
    std::vector<std::string> texts;
    std::vector<float> bars;
    // Samples the text and bar once per frame until the old scene is gone. The limit of 30 turns a
    // stuck load into a failure instead of an endless loop.
    for (int i = 0; i < 30 && world.FindNode("GameManager"); ++i) {
        Frames(1);
        texts.push_back(progressText->text);
        bars.push_back(progressBar->Value());
    }
    // The same level came back: the manager's scene was replaced.
    EXPECT_EQ(world.FindNode("GameManager"), nullptr);
    EXPECT_NE(world.FindNode("PlayRoot"), nullptr);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "100%");
    EXPECT_FLOAT_EQ(bars.back(), 100.0f);
    // A value from midway proves that the progress was shown as it grew and did not just jump to
    // full.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "30%"), texts.end());
}

TEST_F(Flow, GoingHomeHidesVictoryAndLoadsTheMenu) {
    Frames(1);
    victory->SetActive(true);
    manager->GoHomeByButton();
    EXPECT_FALSE(victory->ActiveSelf());
    for (int i = 0; i < 30; ++i) Frames(1);
    EXPECT_NE(world.FindNode("MenuRoot"), nullptr);
    // The Menu entry in the build list that SetUp gives.
    EXPECT_EQ(world.Scenes().ActiveSceneBuildIndex(), 1);
}

namespace {
// home picks both the button and the scene that is broken: the menu for going home, the play scene
// for a replay.
struct FailedLoadCase {
    const char* name;
    const char* from;  // "paused", "dead" or "won"
    bool home;         // the "Main menu" button, else "Replay"
};
// Found by gtest through the argument's type; without it a failing case would be printed as raw
// bytes.
void PrintTo(const FailedLoadCase& c, std::ostream* os) { *os << c.name; }
class FailedLoad : public Flow, public ::testing::WithParamInterface<FailedLoadCase> {};
}  // namespace

// A scene that cannot load leaves the level as the button found it.
TEST_P(FailedLoad, LeavesTheGameWhereItWas) {
    const FailedLoadCase& c = GetParam();
    brokenScene = c.home ? "Menu" : "Play";
    Frames(1);
    const std::string from = c.from;
    // A count of one is a marker: a replay that cleared it too early, before the load had
    // succeeded, would show up below.
    GameManager::deathtoll = 1;
    if (from == "paused") manager->StopGame();
    if (from == "dead") {
        player->Kill();
        manager->EndGame();
        // EndGame has just set the count to zero, so the marker is put back.
        GameManager::deathtoll = 1;
    }
    // Builds the state a victory leaves, stopped time and the panel on show, without playing
    // through the goal.
    if (from == "won") {
        Engine::Time::SetTimeScale(0.0f);
        victory->SetActive(true);
    }
    // Taken after the state is built and before the button: zero when paused or won, and untouched
    // when dead.
    const float timeScale = Engine::Time::TimeScale();
    const int setpos = manager->setpos;

    // Opened just before the button, so the one error expected is the loader's own; a second
    // report from the manager would fail the count.
    Engine::LogCapture capture;
    if (c.home) {
        manager->GoHomeByButton();
    } else {
        manager->ReplayByButton();
    }
    // Must be on show now, or its being hidden after the frames would prove nothing.
    ASSERT_TRUE(loading->ActiveSelf());
    Frames(20);
    EXPECT_NE(world.FindNode("GameManager"), nullptr) << "the level stays";
    EXPECT_FALSE(loading->ActiveSelf());
    EXPECT_EQ(capture.Errors().size(), 1u);
    EXPECT_EQ(Engine::Time::TimeScale(), timeScale);
    // One comparison covers all the cases: a panel has to be on exactly when its state was the
    // starting one.
    EXPECT_EQ(pause->ActiveSelf(), from == "paused");
    EXPECT_EQ(gameOver->ActiveSelf(), from == "dead");
    EXPECT_EQ(victory->ActiveSelf(), from == "won");
    EXPECT_EQ(manager->IsGameStopped(), from == "paused");
    EXPECT_FALSE(manager->IsNewSceneDownloading());
    EXPECT_EQ(GameManager::deathtoll, 1);
    EXPECT_EQ(manager->setpos, setpos);

    // The buttons work again: a second try, with the scene back, loads it.
    brokenScene.clear();
    if (c.home) {
        manager->GoHomeByButton();
    } else {
        manager->ReplayByButton();
    }
    Frames(20);
    EXPECT_EQ(world.FindNode("GameManager"), nullptr) << "replaced by the loaded scene";
    // The paused and won cases stopped the global clock; it is set running again for the tests
    // that follow.
    Engine::Time::SetTimeScale(1.0f);
}

INSTANTIATE_TEST_SUITE_P(Buttons, FailedLoad,
                         ::testing::Values(FailedLoadCase{"MainMenuWhilePaused", "paused", true},
                                           FailedLoadCase{"MainMenuAfterVictory", "won", true},
                                           FailedLoadCase{"ReplayAfterDeath", "dead", false},
                                           FailedLoadCase{"ReplayWhilePaused", "paused", false}),
                         [](const ::testing::TestParamInfo<FailedLoadCase>& p) {
                             // Used as it stands for the test's name, so the case names may not
                             // contain spaces or dashes.
                             return std::string(p.param.name);
                         });

namespace {
/// Runs a load at 0.225 progress per frame and returns the bar shown with the text "22.5%".
float BarAtTwentyTwoAndAHalf(Flow& flow, Engine::World& world, Engine::Text& text, Engine::Slider& bar,
                             GameManager& manager, bool home) {
    // Set before the button starts a load. At this rate the progress passes through 22.5 percent,
    // a value with a fraction that tells a bar keeping it from one that cuts it off.
    world.Scenes().SetProgressPerFrame(0.225f);
    world.Step(1.0 / 60.0);
    if (home) {
        manager.GoHomeByButton();
    } else {
        manager.ReplayByButton();
    }
    (void)flow;
    for (int i = 0; i < 30 && world.FindNode("GameManager"); ++i) {
        world.Step(1.0 / 60.0);
        // Waits for the text, which is the same on both ways, and reads the bar in that same
        // frame. The reload bar then holds 22.5 and the home bar 22.
        if (text.text == "22.5%") return bar.Value();
    }
    // Below any expected bar value, so a text that never appears fails the comparison.
    return -1.0f;
}
}  // namespace

TEST_F(Flow, FractionalProgressShowsOnTheReloadBar) {
    EXPECT_FLOAT_EQ(BarAtTwentyTwoAndAHalf(*this, world, *progressText, *progressBar, *manager, false),
                    22.5f);
}

TEST_F(Flow, FractionalProgressShowsOnlyTheWholePartOnTheHomeBar) {
    EXPECT_FLOAT_EQ(BarAtTwentyTwoAndAHalf(*this, world, *progressText, *progressBar, *manager, true), 22.0f);
}

namespace {
/// A manager with its twenty enemy nodes and three positioned nodes, for the level tables.
class Levels : public Flow {
protected:
    // Fills the manager's twenty enemy slots and the three nodes it places. Call it before the
    // first frame of a test that checks positions; the nodes belong to the world.
    void AddEnemies() {
        for (int i = 0; i < 20; ++i) {
            enemyNodes[i] = world.CreateNode("enemy" + std::to_string(i + 1));
            manager->enemies[i] = enemyNodes[i];
        }
        manager->Player = world.CreateNode("PlayerStart");
        manager->Enemy = world.CreateNode("EnemyStart");
        manager->Spawner = world.CreateNode("SpawnerStart");
    }
    /// Active groups as "1", "14", "24" ...; the manager switches them when it wakes.
    std::string GroupsFor(const std::string& level) {
        // Stored before the new manager wakes, since it reads the level then.
        Engine::PlayerPrefs::SetString("CurrentLevel", level);
        // Built outside the world, so its enemy slots can be filled before it wakes. Added to a
        // live node, it would switch groups with empty slots.
        auto detached = std::make_unique<Node>("Manager2");
        auto* m = detached->AddComponent<GameManager>();
        for (int i = 0; i < 20; ++i) {
            // The manager of the previous call has switched some of these off, so they start on
            // again each time.
            enemyNodes[i]->SetActive(true);
            m->enemies[i] = enemyNodes[i];
        }
        // Attaching wakes the manager, which switches the groups within this call; no frame is
        // needed before reading them.
        world.Attach(std::move(detached));
        std::string groups;
        for (int g = 0; g < 4; ++g) {
            // A group counts when all five of its enemies are on. Group 2, for example, is g = 1
            // and covers indexes 5 to 9, the nodes enemy6 to enemy10.
            bool all = true;
            for (int i = g * 5; i < g * 5 + 5; ++i) all = all && enemyNodes[i]->ActiveSelf();
            if (all) groups += std::to_string(g + 1);
        }
        return groups;
    }
    Node* enemyNodes[20] = {};
};
}  // namespace

TEST_F(Levels, GroupsByLevel) {
    AddEnemies();
    const std::pair<const char*, const char*> cases[] = {
        {"1", "1"},   {"2", "2"},   {"4", "2"},   {"3", "3"},   {"5", "4"},    {"10", "24"},
        {"11", "13"}, {"17", "13"}, {"12", "14"}, {"15", "14"}, {"32", "14"},  {"13", "34"},
        {"53", "34"}, {"14", "23"}, {"16", "12"}, {"60", "24"}, {"0", "1234"}, {"61", "1234"}};
    // Levels 0 and 61 lie outside the table and leave all four groups on. Level 32 gives the same
    // groups as 12, and 53 the same as 13.
    for (const auto& [level, groups] : cases) EXPECT_EQ(GroupsFor(level), groups) << "level " << level;
}

TEST_F(Levels, LevelOneGoalUnlocksTheNextAndShowsVictory) {
    AddEnemies();
    // Replaces the level 70 from SetUp, and has to come before the first frame so that the goal
    // and the start positions are those of level 1.
    Engine::PlayerPrefs::SetString("CurrentLevel", "1");
    auto* text = world.CreateNode("VictoryText", victory)->AddComponent<Engine::Text>();
    manager->EnemyKilledText = text;
    Frames(2);
    EXPECT_EQ(GameManager::maxno, 2);
    EXPECT_TRUE(manager->Player->Position() == Engine::Vector3(0, 0, 21));
    // Exactly the goal: reaching it is enough, it need not be passed.
    GameManager::deathtoll = 2;
    // One frame unlocks the next level; the victory panel comes later.
    Frames(1);
    EXPECT_EQ(Engine::PlayerPrefs::GetString("UnlockedLevel"), "2");
    // Half a second is about 30 of these frames. The loop ends when the victory stops time, and
    // the limit of 40 keeps a missing victory from hanging the test.
    for (int i = 0; i < 40 && Engine::Time::TimeScale() > 0.0f; ++i) Frames(1);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(victory->ActiveSelf());
    EXPECT_EQ(text->text, "Level 1 Complete");
    EXPECT_TRUE(manager->IsGameEnded());
}

// Every row of the start table and every goal of the first ten levels; levels past ten share the
// goal of ten and the row of their last digit.
TEST_F(Levels, StartPositionsAndGoalByLevel) {
    AddEnemies();
    // Mind the order of the three positions: enemy, player, spawner.
    struct Case {
        int level;
        int goal;
        Engine::Vector3 enemy, player, spawner;
    };
    const Case cases[] = {
        {1, 2, {0, 0, -21}, {0, 0, 21}, {0, 0, 19}},
        {2, 3, {68, 0, 164}, {-11, 0, 171}, {6, 0, 195}},
        {3, 4, {180, 0, -11}, {161, 0, -25}, {168, 0, 15}},
        {4, 5, {41, 0, 150}, {42, 0, 151}, {7, 0, 196}},
        {5, 5, {161, 0, 160}, {185, 0, 181}, {175, 0, 165}},
        {6, 6, {31, 0, -20}, {2, 0, -46}, {1, 0, 18}},
        {7, 7, {182, 0, 40}, {160, 0, 1}, {169, 0, 14}},
        {8, 8, {11, 0, 20}, {1, 0, 25}, {0, 0, 19}},
        {9, 9, {180, 0, -20}, {204, 0, 35}, {168, 0, 15}},
        {10, 10, {140, 0, 161}, {138, 0, 150}, {175, 0, 168}},
        {32, 10, {68, 0, 164}, {-11, 0, 171}, {6, 0, 195}},
        {59, 10, {180, 0, -20}, {204, 0, 35}, {168, 0, 15}},
    };
    Frames(1);
    for (const Case& c : cases) {
        Engine::PlayerPrefs::SetString("CurrentLevel", std::to_string(c.level));
        // Asks the manager to place the three nodes again on its next frame. It sets the value
        // back to 0 when done, so one manager can go through all the rows. The kill count stays at
        // 0, below the smallest goal, so no victory cuts in.
        manager->setpos = 1;
        Frames(1);
        EXPECT_EQ(GameManager::maxno, c.goal) << "level " << c.level;
        EXPECT_TRUE(manager->Enemy->Position() == c.enemy) << "level " << c.level;
        EXPECT_TRUE(manager->Player->Position() == c.player) << "level " << c.level;
        EXPECT_TRUE(manager->Spawner->Position() == c.spawner) << "level " << c.level;
        EXPECT_EQ(manager->setpos, 0);
    }
}

// The three nodes go back to the start on the frame after the game ends, by death or by victory.
TEST_F(Levels, EndGameAndLevelCompleteSetTheStartPositionsBack) {
    AddEnemies();
    Engine::PlayerPrefs::SetString("CurrentLevel", "7");
    Frames(1);
    // Not a start position of level 7, so a node found here has not been placed.
    const Engine::Vector3 away{5, 0, 5};
    for (const bool won : {false, true}) {
        manager->Player->SetPosition(away);
        manager->Enemy->SetPosition(away);
        manager->Spawner->SetPosition(away);
        // With setpos at 0 a frame must leave the nodes where they are; otherwise the player would
        // be pulled back to the start while playing.
        Frames(1);
        ASSERT_TRUE(manager->Player->Position() == away) << "applied once per setpos";
        if (won) {
            manager->LevelComplete();
        } else {
            manager->EndGame();
        }
        // The call itself just raises the request; the nodes move on the next frame, which still
        // has to do so after a victory.
        EXPECT_EQ(manager->setpos, 1);
        Frames(1);
        EXPECT_TRUE(manager->Enemy->Position() == Engine::Vector3(182, 0, 40)) << "victory " << won;
        EXPECT_TRUE(manager->Player->Position() == Engine::Vector3(160, 0, 1)) << "victory " << won;
        EXPECT_TRUE(manager->Spawner->Position() == Engine::Vector3(169, 0, 14)) << "victory " << won;
        // Put back after both endings, so the second pass and later tests run with moving time.
        Engine::Time::SetTimeScale(1.0f);
    }
}

// Half a second of game time from the first goal frame: at 0.125 s a frame, the fourth goal
// frame shows the victory and not the third.
TEST_F(Levels, VictoryComesHalfASecondAfterTheGoal) {
    AddEnemies();
    Engine::PlayerPrefs::SetString("CurrentLevel", "1");
    Frames(1);
    GameManager::deathtoll = 2;
    for (int frame = 1; frame <= 3; ++frame) {
        // An eighth of a second is exact in binary: three frames make 0.375 and four make 0.5 with
        // no rounding, so the frame of the victory is certain.
        world.Step(0.125);
        EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << "goal frame " << frame;
        EXPECT_FALSE(victory->ActiveSelf()) << "goal frame " << frame;
    }
    world.Step(0.125);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(victory->ActiveSelf());
    EXPECT_FLOAT_EQ(manager->timer, 0.5f) << "the countdown is set back for the next goal";
}

// The player's adapter calls EndGame on every frame once he is dead; dead after the goal, in the
// half second before the victory, he has still won: the next level is unlocked and the victory
// panel comes, not the game-over one.
TEST_F(Levels, ADeathAfterTheGoalStillEndsInVictory) {
    AddEnemies();
    Engine::PlayerPrefs::SetString("CurrentLevel", "4");
    Engine::PlayerPrefs::SetString("UnlockedLevel", "4");
    Frames(1);
    gameOver->SetActive(false);
    GameManager::deathtoll = 6;  // one more than the goal of five
    // The first goal frame: it unlocks level 5 at once and takes 0.125 s off the half second.
    world.Step(0.125);
    EXPECT_EQ(Engine::PlayerPrefs::GetString("UnlockedLevel"), "5");
    for (int frame = 0; frame < 3; ++frame) {
        // Called ahead of each frame, as a dead player's adapter would. With the goal reached it
        // must not end the game, or the victory under way would be lost.
        manager->EndGame();
        EXPECT_FALSE(manager->IsGameEnded());
        world.Step(0.125);
    }
    // Once more after the fourth goal frame, with the victory on show: a late call must not bring
    // up the game-over panel or clear the count.
    manager->EndGame();
    EXPECT_TRUE(victory->ActiveSelf());
    EXPECT_FALSE(gameOver->ActiveSelf());
    EXPECT_EQ(GameManager::deathtoll, 6);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);

    // Below the goal a death still ends the level.
    Engine::Time::SetTimeScale(1.0f);
    // One short of the goal of five, so the same call now takes the other way: panel shown and
    // count cleared.
    GameManager::deathtoll = 4;
    manager->EndGame();
    EXPECT_TRUE(gameOver->ActiveSelf());
    EXPECT_EQ(GameManager::deathtoll, 0);
}

TEST_F(Levels, UnlockedLevelClimbsOnePerGoalFrameUpToOneAboveTheCurrent) {
    struct Case {
        const char* unlocked;
        const char* current;
        // The stored level after each frame. From 2 with level 5 being played it climbs 3, 4, 5, 6
        // and stays at 6; a stored 9 is left alone when level 3 is played, so progress is not
        // lost.
        std::vector<std::string> afterEachFrame;
    };
    const Case cases[] = {
        {"3", "3", {"4", "4", "4"}},
        {"2", "5", {"3", "4", "5", "6", "6"}},
        {"9", "3", {"9", "9"}},
    };
    for (const auto& c : cases) {
        Engine::PlayerPrefs::SetString("UnlockedLevel", c.unlocked);
        Engine::PlayerPrefs::SetString("CurrentLevel", c.current);
        // Above the goal of each level used here, so every frame below is a goal frame.
        GameManager::deathtoll = 100;
        // The countdown starts at 100 seconds, and a few frames of a sixtieth hardly touch it.
        manager->timer = 100.0f;  // keep the victory away while counting
        for (const auto& expected : c.afterEachFrame) {
            Frames(1);
            EXPECT_EQ(Engine::PlayerPrefs::GetString("UnlockedLevel"), expected)
                << c.unlocked << "/" << c.current;
        }
    }
}

TEST_F(Levels, ReplayKeepsTheVictoryPanelAndMissingLevelPlaysLevelOne) {
    Frames(1);
    victory->SetActive(true);
    manager->ReplayByButton();
    // A replay leaves this panel up, while going home hides it.
    EXPECT_TRUE(victory->ActiveSelf());

    // Opened after the replay has begun, so it counts just the reports about the missing level.
    Engine::LogCapture capture;
    Engine::PlayerPrefs::DeleteKey("CurrentLevel");
    Frames(3);
    // With no level stored the manager falls back to level 1 and plays on.
    EXPECT_EQ(manager->nextLevell, 1);
    EXPECT_EQ(capture.Errors().size(), 1u);  // reported once, not every frame
}
