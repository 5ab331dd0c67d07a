// The play scene from content, headless with the real services: each level sets up its enemy
// groups and start positions with no error line, the navigation mesh is baked, and the bot wins
// level 1 through the keyboard and mouse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/common/GameTypes.h"
#include "game/enemies/DynamicEnemyGenerator.h"
#include "game/enemies/EnemyBehaviour.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/KillTally.h"
#include "game/enemies/StaticEnemyGenerator.h"
#include "game/flow/GameManager.h"
#include "platform/EngineServices.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/World.h"
#include "platform/input/Autoplay.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavMesh.h"
#include "platform/render/Screen.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "tests/support/TempDataFolder.h"

namespace {
class PlayScene : public ::testing::Test {
protected:
    void Load(int level) {
        Engine::PlayerPrefs::SetString("CurrentLevel", std::to_string(level));
        Harnvik::GameManager::deathtoll = 0;  // the kill count outlives scenes, and so tests
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Screen::SetResolution(1280, 720, false);
        services = Engine::AddEngineServices(world, nullptr, true);
        ASSERT_TRUE(world.Scenes().LoadNow("play"));
    }
    Engine::Node* Root(const std::string& name) const {
        for (const auto& root : world.Roots())
            if (root->Name() == name) return root.get();
        return nullptr;
    }
    bool GroupActive(int group) const {
        int active = 0;
        for (int i = group * 5 + 1; i <= group * 5 + 5; ++i) {
            Engine::Node* enemy = Root("Enemy" + std::to_string(i));
            EXPECT_NE(enemy, nullptr) << "Enemy" << i;
            if (enemy && enemy->ActiveSelf()) ++active;
        }
        EXPECT_TRUE(active == 0 || active == 5) << "group " << group + 1 << " is switched as a whole";
        return active == 5;
    }

    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
};

struct LevelCase {
    int level;
    unsigned groups;  // bit 0 = group 1
    float playerX, playerZ;
};

class PlaySceneLevels : public PlayScene, public ::testing::WithParamInterface<LevelCase> {};
}  // namespace

TEST_P(PlaySceneLevels, SetsUpGroupsAndStartWithoutErrors) {
    const LevelCase c = GetParam();
    Engine::LogCapture capture;  // the controls log their key guide
    Load(c.level);
    for (int i = 0; i < 5; ++i) world.Step(1.0 / 60.0);

    for (int g = 0; g < 4; ++g) EXPECT_EQ(GroupActive(g), ((c.groups >> g) & 1u) != 0) << "group " << g + 1;
    Engine::Node* player = Root("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->Position().x, c.playerX, 0.3f);
    EXPECT_NEAR(player->Position().z, c.playerZ, 0.3f);
    EXPECT_NEAR(player->Position().y, 0.0f, 0.3f) << "the player stands on the ground";
    ASSERT_NE(Engine::NavigationService::Get(), nullptr);
    EXPECT_TRUE(Engine::NavigationService::Get()->IsBaked());
    auto* manager = world.FindComponent<Harnvik::GameManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->IsGameEnded());
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Levels, PlaySceneLevels,
                         ::testing::Values(LevelCase{1, 0b0001, 0, 21}, LevelCase{2, 0b0010, -11, 171},
                                           LevelCase{3, 0b0100, 161, -25}, LevelCase{5, 0b1000, 185, 181},
                                           LevelCase{13, 0b1100, 161, -25}, LevelCase{60, 0b1010, 138, 150}),
                         [](const auto& param) { return "Level" + std::to_string(param.param.level); });

struct StartCase {
    int level;
    float playerX, playerZ;  // the level's own player start
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << "level " << c.level; }
class PlaySceneFirstFrame : public PlayScene, public ::testing::WithParamInterface<StartCase> {
protected:
    /// Calls `check` with every active enemy of the running scene.
    template <typename Check>
    int ForEachActiveEnemy(Check check) const {
        int active = 0;
        for (const auto& root : world.Roots()) {
            auto* enemy = root->GetComponent<Harnvik::EnemyBehaviour>();
            if (!enemy || !root->ActiveInHierarchy()) continue;
            ++active;
            check(*root, *enemy);
        }
        return active;
    }
};

// Every start lies behind blast walls that no patrol can see past, beyond any patrol's hearing: a
// player who stands still at the start for the first seconds is left alone by every soldier.
TEST_P(PlaySceneFirstFrame, NoEnemyLeavesPatrolWhileThePlayerStandsAtTheStart) {
    const StartCase c = GetParam();
    Engine::LogCapture capture;
    Load(c.level);
    for (int frame = 1; frame <= 300; ++frame) {
        world.Step(1.0 / 60.0);
        int noticed = 0;
        const int active =
            ForEachActiveEnemy([&](const Engine::Node& node, const Harnvik::EnemyBehaviour& enemy) {
                if (enemy.State() == Harnvik::EnemyBehaviour::EnemyState::Patrol) return;
                ++noticed;
                ADD_FAILURE() << node.Name() << " left Patrol on frame " << frame << " at ("
                              << node.Position().x << ", " << node.Position().z << ")";
            });
        ASSERT_GE(active, 5);
        if (noticed > 0) break;
    }
    Engine::Node* player = Root("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->Position().x, c.playerX, 0.3f) << "the player stood at his start";
    EXPECT_NEAR(player->Position().z, c.playerZ, 0.3f) << "the player stood at his start";
}

// The level's start positions are in place before any enemy perceives anything, whatever the
// scene's order. With the start's walls taken down, the roads give long sight lines and some
// enemies notice the player on the first frame: where he is, never at the designer's start of
// level 1.
TEST_P(PlaySceneFirstFrame, WithoutTheWallsEnemiesPerceiveOnlyTheLevelsOwnStart) {
    const StartCase c = GetParam();
    Engine::LogCapture capture;
    Load(c.level);
    Engine::Node* level = Root("World")->FindChild("Level");
    ASSERT_NE(level, nullptr);
    int covers = 0;
    for (Engine::Node* child : level->Children()) {
        if (child->Name().rfind("StartCover", 0) != 0) continue;
        child->SetActive(false);
        ++covers;
    }
    ASSERT_GE(covers, 9);
    world.Step(1.0 / 60.0);
    const int active =
        ForEachActiveEnemy([&](const Engine::Node& node, const Harnvik::EnemyBehaviour& enemy) {
            if (enemy.State() == Harnvik::EnemyBehaviour::EnemyState::Patrol) return;
            const Engine::Vector3 seen = enemy.PreviousPlayerPosition();
            EXPECT_NEAR(seen.x, c.playerX, 0.3f) << node.Name();
            EXPECT_NEAR(seen.z, c.playerZ, 0.3f) << node.Name();
        });
    EXPECT_GE(active, 5);
}

INSTANTIATE_TEST_SUITE_P(Levels, PlaySceneFirstFrame,
                         ::testing::Values(StartCase{1, 0, 21}, StartCase{2, -11, 171},
                                           StartCase{3, 161, -25}, StartCase{4, 42, 151},
                                           StartCase{5, 185, 181}, StartCase{6, 2, -46}, StartCase{7, 160, 1},
                                           StartCase{8, 1, 25}, StartCase{9, 204, 35},
                                           StartCase{10, 138, 150}),
                         [](const ::testing::TestParamInfo<StartCase>& p) {
                             return "Level" + std::to_string(p.param.level);
                         });

// A look sample taken in the frame of Escape is held by the stopped controller: the view must not
// keep adding it while the game stands, nor once more when it resumes.
TEST_F(PlayScene, TheViewHoldsItsYawAcrossAPause) {
    Engine::LogCapture capture;
    Load(1);
    Engine::Node* pivot = Root("CameraRig")->FindChild("Pivot");
    ASSERT_NE(pivot, nullptr);
    ASSERT_TRUE(
        services.input->StartReplayFromText("F 60 mouse move 40 0\nF 60 key down Escape\nF 61 key up Escape\n"
                                            "F 660 key down Escape\nF 661 key up Escape\n",
                                            "pause.replay"));
    for (int i = 0; i < 59; ++i) world.Step(1.0 / 60.0);
    const float before = pivot->EulerAngles().y;
    for (int i = 0; i < 600; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f) << "still stopped";
    for (int i = 0; i < 120; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << "resumed";
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(before, pivot->EulerAngles().y), 0.0f, 0.01f);
}

TEST_F(PlayScene, EveryStartAreaIsOnTheNavigationMesh) {
    Engine::LogCapture capture;
    Load(1);
    world.Step(1.0 / 60.0);
    const float starts[][2] = {{0, 21},  {-11, 171}, {161, -25}, {42, 151}, {185, 181},
                               {2, -46}, {160, 1},   {1, 25},    {204, 35}, {138, 150}};
    for (const auto& s : starts) {
        Engine::NavMeshHit hit;
        EXPECT_TRUE(Engine::NavMesh::SamplePosition({s[0], 0, s[1]}, hit, 1.0f)) << s[0] << ", " << s[1];
        Engine::NavMeshPath path;
        // Every start area reaches the first one: no island the bot or the enemies cannot leave.
        EXPECT_TRUE(
            Engine::NavMesh::CalculatePath({s[0], 0, s[1]}, {0, 0, 21}, Engine::NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, Engine::NavMeshPathStatus::PathComplete) << s[0] << ", " << s[1];
    }
}

TEST_F(PlayScene, TheBotWinsLevelOneThroughTheDevices) {
    Engine::LogCapture capture;
    Load(1);
    world.AddService(std::make_unique<Engine::AutoplayService>(*services.input));
    auto* manager = world.FindComponent<Harnvik::GameManager>();
    ASSERT_NE(manager, nullptr);
    bool fired = false;
    for (int frame = 0; frame < 1800 && !manager->IsGameEnded(); ++frame) {
        world.Step(1.0 / 60.0);
        fired = fired || Engine::Input::GetMouseButton(0);
    }
    EXPECT_TRUE(fired) << "the bot shoots with the left button";
    EXPECT_TRUE(manager->IsGameEnded());
    EXPECT_GE(Harnvik::GameManager::deathtoll, 2);
    ASSERT_TRUE(manager->VictoryPanel);
    EXPECT_TRUE(manager->VictoryPanel->ActiveSelf());
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    ASSERT_TRUE(manager->EnemyKilledText);
    EXPECT_EQ(manager->EnemyKilledText->text, "Level 1 Complete");
    EXPECT_EQ(Engine::PlayerPrefs::GetString("UnlockedLevel"), "2");
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{});
    Engine::Time::SetTimeScale(1.0f);
}

// A grenade that kills the whole group in the goal's frame: the HUD's counter stops at the goal,
// through the half second before the victory and after it, while the kill count and the tally by
// cause keep every kill (the run's summary line reports them).
TEST_F(PlayScene, TheKillCounterStopsAtTheGoalWhileEveryKillIsCounted) {
    Engine::LogCapture capture;
    Load(1);
    world.Step(1.0 / 60.0);
    auto* manager = world.FindComponent<Harnvik::GameManager>();
    Engine::Node* counterNode = world.FindNode("Canvas/KillCounter");
    ASSERT_TRUE(manager && counterNode);
    auto* counter = counterNode->GetComponent<Engine::Text>();
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counterNode->ActiveInHierarchy()) << "shown with the desktop controls";
    EXPECT_EQ(counter->text, "Enemies Killed:0/2");

    for (int i = 1; i <= 5; ++i) {
        Engine::Node* enemy = Root("Enemy" + std::to_string(i));
        ASSERT_TRUE(enemy && enemy->ActiveSelf());
        enemy->GetComponent<Harnvik::EnemyBehaviour>()->EnemyDieBy(Harnvik::KillCause::Grenade);
    }
    world.Step(1.0 / 60.0);
    EXPECT_EQ(counter->text, "Enemies Killed:2/2");
    EXPECT_FALSE(manager->IsGameEnded()) << "the victory waits half a second";
    for (int i = 0; i < 40; ++i) world.Step(1.0 / 60.0);
    EXPECT_TRUE(manager->IsGameEnded());
    EXPECT_EQ(counter->text, "Enemies Killed:2/2");
    EXPECT_EQ(Harnvik::GameManager::deathtoll, 5);
    EXPECT_EQ(Harnvik::KillTally::Count(Harnvik::KillCause::Grenade), 5);
    EXPECT_EQ(Harnvik::KillTally::Count(Harnvik::KillCause::Bullet), 0);
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{});
    Engine::Time::SetTimeScale(1.0f);
}

// The generators of the play world: guards stand on the navigation mesh and come and go with the
// player; the spawner's points are on the mesh, and reach the player's start, wherever the level
// table puts the spawner.
TEST_F(PlayScene, TheGeneratorsLocationsAndSpawnPointsAreReachable) {
    Engine::LogCapture capture;
    Load(1);
    world.Step(1.0 / 60.0);
    auto* locations = world.FindComponent<Harnvik::StaticEnemyGenerator>();
    ASSERT_NE(locations, nullptr);
    ASSERT_GE(locations->LocationList().size(), 4u);
    Engine::Node* player = Root("Player");
    ASSERT_NE(player, nullptr);
    // The spawn points carry the guards' tag too; the guards are roots.
    auto guards = [this] {
        std::size_t n = 0;
        for (const auto& root : world.Roots()) n += root->CompareTag("EnemyGuard") ? 1 : 0;
        return n;
    };
    for (const Harnvik::Location& location : locations->LocationList()) {
        const Engine::Vector2 lo = location.MinCoordinates(), hi = location.MaxCoordinates();
        SCOPED_TRACE(std::to_string(lo.x) + ", " + std::to_string(lo.y));
        for (const Harnvik::EnemyData& guard : location.EnemyList()) {
            Engine::NavMeshHit hit;
            EXPECT_TRUE(Engine::NavMesh::SamplePosition(guard.SpawnPoint()->Position(), hit, 0.5f));
        }
        // In and out again: the guards come, then go.
        player->SetPosition({(lo.x + hi.x) / 2, 0.05f, (lo.y + hi.y) / 2});
        world.Step(1.0 / 60.0);
        EXPECT_EQ(guards(), location.EnemyList().size());
        player->SetPosition({0, 0.05f, 21});
        world.Step(1.0 / 60.0);
        world.Step(1.0 / 60.0);
        EXPECT_EQ(guards(), 0u);
    }

    Engine::Node* spawner = Root("Spawner");
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(spawner->GetComponent<EnemySpawner>(), nullptr);
    const auto points = world.FindNodesWithTag("Respawn");
    ASSERT_GE(points.size(), 2u);
    // Spawner and player starts by the level's last digit.
    const float starts[][4] = {
        {0, 19, 0, 21},  {6, 195, -11, 171}, {168, 15, 161, -25}, {7, 196, 42, 151},  {175, 165, 185, 181},
        {1, 18, 2, -46}, {169, 14, 160, 1},  {0, 19, 1, 25},      {168, 15, 204, 35}, {175, 168, 138, 150}};
    for (const auto& s : starts) {
        spawner->SetPosition({s[0], 0, s[1]});
        for (const Engine::Node* point : points) {
            const Engine::Vector3 at = point->Position();
            Engine::NavMeshHit hit;
            EXPECT_TRUE(Engine::NavMesh::SamplePosition(at, hit, 0.5f)) << at.x << ", " << at.z;
            Engine::NavMeshPath path;
            EXPECT_TRUE(Engine::NavMesh::CalculatePath(hit.position, {s[2], 0, s[3]},
                                                       Engine::NavMesh::AllAreas, path));
            EXPECT_EQ(path.status, Engine::NavMeshPathStatus::PathComplete) << at.x << ", " << at.z;
        }
    }
    EXPECT_NE(world.FindComponent<Harnvik::DynamicEnemyGenerator>(), nullptr);
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{});
}
