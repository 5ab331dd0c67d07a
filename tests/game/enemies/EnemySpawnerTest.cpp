// Endless waves from the spawn points tagged "Respawn".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/enemies/EnemySpawner.h"
#include "platform/core/Log.h"
#include "tests/game/enemies/EnemyYard.h"
#include "tests/game/enemies/GeneratorYard.h"

using Engine::Vector3;

namespace HarnvikTest {
namespace {

/// A spawner under a node with `points` spawn points at x = 0, 10, 20, ... as its children.
struct Waves {
    // Takes the world from the yard, so a Waves must not outlive it. With zero points the spawner
    // has no children, which one of the error cases uses. Tests change the spawner's fields after
    // this and before the first Step.
    Waves(EnemyYard& yard, int points) : world(yard.world) {
        Engine::Node* node = world.CreateNode("Spawner");
        for (int i = 0; i < points; ++i) {
            Engine::Node* point = world.CreateNode("Respawn" + std::to_string(i), node);
            point->SetTag("Respawn");
            point->SetPosition({10.0f * static_cast<float>(i), 0, 5});
        }
        spawner = node->AddComponent<EnemySpawner>();
        spawner->enemy = DummyEnemy("EnemyA");
        spawner->enemy2 = DummyEnemy("EnemyB");
    }
    /// Index of the spawn point of every enemy made since the last call, in order made.
    std::vector<int> NewPoints() {
        std::vector<int> out;
        for (const auto& root : world.Roots()) {
            if (!root->CompareTag("EnemyA") && !root->CompareTag("EnemyB")) continue;
            // Renaming marks an enemy as counted; the tag stays, so RootsTagged still finds it.
            if (root->Name() == "Seen") continue;
            root->SetName("Seen");
            // The points are 10 apart, so x = 20 gives index 2. Rounding absorbs small float
            // errors that a plain cast would turn into the index below.
            out.push_back(static_cast<int>(std::lround(root->Position().x / 10.0f)));
        }
        return out;
    }
    Engine::World& world;
    EnemySpawner* spawner;
};

TEST(EnemySpawner, CyclicWavesComeFromPointsZeroOneTwoZeroOneAndGrow) {
    EnemyYard yard;
    Waves w(yard, 3);
    w.spawner->startWait = 2;
    w.spawner->startEnemyCount = 1;
    w.spawner->extraEnemiesPerWave = 1;
    w.spawner->spawnWait = 0.5f;
    w.spawner->waveWait = 3;
    std::vector<int> points;
    std::vector<int> waveSizes;
    float quiet = 0.0f;
    // The loop stops at the first step of the fifth wave, or after 40 s if the waves stall. That
    // last wave is incomplete, so its size is left out of the final comparison while its point
    // still counts.
    for (int frame = 0; frame < 60 * 40 && waveSizes.size() < 5; ++frame) {
        yard.Step();
        const auto made = w.NewPoints();
        if (made.empty()) {
            quiet += 1.0f / 60.0f;
            continue;
        }
        // A pause of over 1 s lies between the two waits and so separates waves from steps. The
        // first wave has no earlier one to measure from and is let in by the empty list.
        if (quiet > 1.0f || waveSizes.empty()) {  // a wave's steps are 0.5 s apart, waves 3 s
            waveSizes.push_back(0);
            points.push_back(made[0]);
        }
        quiet = 0.0f;
        waveSizes.back() += static_cast<int>(made.size());
        for (int p : made) EXPECT_EQ(p, points.back());
    }
    EXPECT_EQ(points, (std::vector<int>{0, 1, 2, 0, 1}));
    // Each step makes enemy and enemy2; the steps grow by one per wave.
    EXPECT_EQ(std::vector<int>(waveSizes.begin(), waveSizes.end() - 1), (std::vector<int>{2, 4, 6, 8}));
}

TEST(EnemySpawner, TheFirstWaveWaitsStartWaitAndEachStepMakesBothKindsAtThePoint) {
    EnemyYard yard;
    Waves w(yard, 2);
    w.spawner->startWait = 3;
    w.spawner->startEnemyCount = 2;
    w.spawner->spawnWait = 1.0f;
    w.spawner->waveWait = 100;
    // 179 frames are just under 3 s and the two after them just over, so the first step is pinned
    // to startWait within a frame or so.
    yard.Step(179);
    EXPECT_TRUE(w.NewPoints().empty());
    yard.Step(2);
    const auto first = RootsTagged(yard.world, "EnemyA");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(RootsTagged(yard.world, "EnemyB").size(), 1u);
    EXPECT_EQ(first[0]->Position(), (Vector3{0, 0, 5}));
    EXPECT_EQ(RootsTagged(yard.world, "EnemyB")[0]->Position(), (Vector3{0, 0, 5}));
    yard.Step(60);
    EXPECT_EQ(RootsTagged(yard.world, "EnemyA").size(), 2u);
    // With two steps per wave and a waveWait of 100 s, another 20 s must add nothing.
    yard.Step(60 * 20);
    EXPECT_EQ(RootsTagged(yard.world, "EnemyA").size(), 2u);
    // The index has already moved on to the point for the next wave.
    EXPECT_EQ(w.spawner->CurrentSpawnPosition(), 1);
}

TEST(EnemySpawner, RandomModePicksAPointAfterEveryStep) {
    EnemyYard yard;
    Waves w(yard, 4);
    w.spawner->randomSpawnPositions = true;
    w.spawner->startEnemyCount = 40;
    w.spawner->spawnWait = 0.1f;
    w.spawner->waveWait = 1000;
    std::vector<int> points;
    for (int frame = 0; frame < 60 * 5; ++frame) {
        yard.Step();
        for (int p : w.NewPoints()) points.push_back(p);
    }
    // 40 steps with two enemies each; at 0.1 s a step they take about 4 of the 5 seconds.
    ASSERT_EQ(points.size(), 80u);
    EXPECT_EQ(points[0], 0);  // the first step is at point 0
    std::vector<int> seen(4, 0);
    for (std::size_t i = 0; i < points.size(); i += 2) {
        EXPECT_EQ(points[i], points[i + 1]);  // a step's two enemies share their point
        ++seen[static_cast<std::size_t>(points[i])];
    }
    // An even spread would give each point 10 of the 40 steps. Asking for more than 3 leaves room
    // for chance but still catches a point that is hardly ever picked.
    for (int n : seen) EXPECT_GT(n, 3);
}

TEST(EnemySpawner, NoStepsAndNoGrowthMakeNothingForever) {
    EnemyYard yard;
    Waves w(yard, 2);
    w.spawner->startEnemyCount = 0;
    w.spawner->extraEnemiesPerWave = 0;
    w.spawner->waveWait = 0;
    // With no enemies and no wait between waves, the task still has to give up control in every
    // round, or Step would never return.
    for (int frame = 0; frame < 3000; ++frame) yard.world.Step(0.3);  // 15 minutes of game time
    EXPECT_TRUE(w.NewPoints().empty());
    EXPECT_TRUE(w.spawner->IsTaskRunning("SpawnWaves"));
}

TEST(EnemySpawner, WithoutSpawnPointsOrTemplatesItSaysSoAndSendsNoWaves) {
    struct Case {
        int points;
        bool templates;
        const char* error;
    };
    const Case cases[] = {
        {0, true, "EnemySpawner: no spawn point tagged Respawn found; it sends no waves."},
        {2, false, "EnemySpawner: neither enemy nor enemy2 is set; it sends no waves."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EnemyYard yard;
        // Listening starts before the spawner is created, so an error raised while it is being
        // added is caught too.
        Engine::LogCapture log;
        Waves w(yard, c.points);
        if (!c.templates) w.spawner->enemy = w.spawner->enemy2 = nullptr;
        w.spawner->startEnemyCount = 3;
        yard.Step(10);
        // Comparing the whole list demands this one message and nothing else, even after 10
        // frames.
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error});
        EXPECT_FALSE(w.spawner->IsTaskRunning("SpawnWaves"));
        EXPECT_TRUE(w.NewPoints().empty());
    }
}

}  // namespace
}  // namespace HarnvikTest
