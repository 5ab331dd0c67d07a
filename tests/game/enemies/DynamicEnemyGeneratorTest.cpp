// Batches of enemies dropped beside the player at random intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/enemies/DynamicEnemyGenerator.h"
#include "game/flow/GameManager.h"
#include "platform/core/Log.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/game/enemies/EnemyYard.h"
#include "tests/game/enemies/GeneratorYard.h"

using Engine::Vector3;
using Harnvik::DynamicEnemyGenerator;

namespace HarnvikTest {
namespace {

DynamicEnemyGenerator* Generator(EnemyYard& yard, std::vector<std::shared_ptr<Engine::Prefab>> templates) {
    auto* generator = yard.world.CreateNode("EnemyGenerator")->AddComponent<DynamicEnemyGenerator>();
    generator->enemiesTemplates = std::move(templates);
    return generator;
}

/// A game manager that only answers IsGameStopped: disabled before it starts, so it runs no
/// level of its own.
Harnvik::GameManager* StillGameManager(EnemyYard& yard) {
    Engine::PlayerPrefs::SetString("CurrentLevel", "0");
    Engine::Node* node = yard.world.CreateNode("GameManager");
    node->SetTag("GameManager");
    auto* manager = node->AddComponent<Harnvik::GameManager>();
    manager->SetEnabled(false);
    return manager;
}

/// Seconds of game time in frames of 1/60 s.
int Frames(float seconds) { return static_cast<int>(std::lround(seconds * 60.0f)); }

TEST(DynamicEnemyGenerator, TheFirstBatchComesAfterFiveSecondsBesideAPlayerFacingAlongAWorldAxis) {
    struct Case {
        const char* what;
        float yaw;
        bool alongX;  // the batch varies in x (player faces ±z) or in z (player faces ±x)
    };
    const Case cases[] = {{"facing +z", 0, true}, {"facing +x", 90, false}, {"facing -z", 180, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyYard yard;
        StillGameManager(yard);
        StandInPlayer* player = yard.Player({3, 0.5f, -4});
        player->GetNode().SetRotation(Engine::Quaternion::Euler(0, c.yaw, 0));
        // The template's yaw of 40 degrees matches none of the player's yaws, so an enemy turned
        // like the player would be noticed.
        DynamicEnemyGenerator* generator = Generator(yard, {DummyEnemy("EnemyA", 40)});
        generator->maxNpcCount = 20;
        generator->maxDistanceToPlayer = 12;
        // 300 frames bring the clock just up to the first batch; the two frames after the check
        // carry it over.
        yard.Step(Frames(5.0f));
        EXPECT_TRUE(RootsTagged(yard.world, "EnemyA").empty());
        yard.Step(2);
        const auto made = RootsTagged(yard.world, "EnemyA");
        // The size of the batch is random, and without this check an empty one would pass the loop
        // below untested.
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(generator->EnemiesList().size(), made.size());
        for (Engine::Node* e : made) {
            const Vector3 at = e->Position();
            EXPECT_NEAR(at.y, 0.5f, 1e-4f);
            if (c.alongX) {
                EXPECT_NEAR(at.z, -4.0f, 1e-4f);
                // The player stands at x = 3, so the batch may spread from -9 to 15. In the other
                // branch the centre is z = -4, hence the plus sign.
                EXPECT_LE(std::fabs(at.x - 3.0f), 12.0f + 1e-4f);
            } else {
                EXPECT_NEAR(at.x, 3.0f, 1e-4f);
                EXPECT_LE(std::fabs(at.z + 4.0f), 12.0f + 1e-4f);
            }
            // The template's own rotation, not the player's.
            EXPECT_LT(Engine::Quaternion::Angle(e->Rotation(), Engine::Quaternion::Euler(0, 40, 0)), 0.01f);
        }
    }
}

// With maxNpcCount 1 each batch tries exactly one point; a wall on one side blocks about half.
TEST(DynamicEnemyGenerator, MaxNpcCountOneGivesOneEnemyOrNonePerBatch) {
    EnemyYard yard;
    StillGameManager(yard);
    yard.Player({0, 0.5f, 0});  // facing +z: points on the x axis
    yard.Wall({4, 1, 0}, {0.5f, 2, 4});
    DynamicEnemyGenerator* generator = Generator(yard, {DummyEnemy("EnemyA")});
    generator->maxNpcCount = 1;
    generator->maxDistanceToPlayer = 10;
    // One frame lets the generator start up before it is called by hand; its own first batch is
    // still almost 5 s away.
    yard.Step();
    int ones = 0, nones = 0;
    for (int batch = 0; batch < 40; ++batch) {
        const std::size_t before = generator->EnemiesList().size();
        // Called directly, with no frame in between, so no timer fires and no entry leaves the
        // list. The change in size is exactly what this batch made.
        generator->GenerateEnemies();
        const std::size_t made = generator->EnemiesList().size() - before;
        ASSERT_LE(made, 1u);
        (made == 1 ? ones : nones) += 1;
    }
    // The points are random, so the bounds are loose: more than 5 of the 40 batches on each side
    // shows that both outcomes happen.
    EXPECT_GT(ones, 5);
    EXPECT_GT(nones, 5);
    // The wall is centred on x = 4, so no enemy may stand beyond it as seen from the player.
    for (Engine::Node* e : RootsTagged(yard.world, "EnemyA")) EXPECT_LT(e->Position().x, 4.0f);
}

TEST(DynamicEnemyGenerator, TheNextBatchWaitsUntilTheWholeBatchIsGone) {
    EnemyYard yard;
    StillGameManager(yard);
    yard.Player({0, 0.5f, 0});
    DynamicEnemyGenerator* generator = Generator(yard, {DummyEnemy("EnemyA")});
    generator->maxNpcCount = 30;
    // Equal limits take the chance out of the pause, which is then exactly 2 s.
    generator->minTimeGeneration = 2;
    generator->maxTimeGeneration = 2;
    yard.Step(Frames(5.0f) + 1);
    auto made = RootsTagged(yard.world, "EnemyA");
    // One enemy has to stay and at least one has to go, or the wait below would not be tested.
    ASSERT_GE(made.size(), 2u);
    // All but one removed: no new batch for a long time.
    for (std::size_t i = 1; i < made.size(); ++i) yard.world.Destroy(made[i]);
    // Ten times the pause, so a batch that waited only for the timer would have come long ago.
    yard.Step(Frames(20.0f));
    EXPECT_EQ(RootsTagged(yard.world, "EnemyA").size(), 1u);
    EXPECT_EQ(generator->EnemiesList().size(), 1u);
    EXPECT_FALSE(generator->IsInvoking("GenerateEnemies"));

    // The last one gone: its entry leaves, the pause is scheduled, the next batch follows it.
    yard.world.Destroy(made[0]);
    // The first frame removes the enemy at its end; the second finds the entry dead, drops it and
    // schedules the pause.
    yard.Step(2);
    EXPECT_TRUE(generator->EnemiesList().empty());
    EXPECT_TRUE(generator->IsInvoking("GenerateEnemies"));
    yard.Step(Frames(2.0f));
    EXPECT_FALSE(RootsTagged(yard.world, "EnemyA").empty());
}

TEST(DynamicEnemyGenerator, GoneEntriesLeaveTheListOnePerFrame) {
    EnemyYard yard;
    StillGameManager(yard);
    yard.Player({0, 0.5f, 0});
    DynamicEnemyGenerator* generator = Generator(yard, {DummyEnemy("EnemyA")});
    generator->maxNpcCount = 40;
    yard.Step(Frames(5.0f) + 1);
    const auto made = RootsTagged(yard.world, "EnemyA");
    // With three or more entries, dropping one per frame can be told from clearing the list at
    // once.
    ASSERT_GE(made.size(), 3u);
    for (Engine::Node* e : made) yard.world.Destroy(e);
    yard.Step();  // removed at this frame's end
    // For three enemies the sizes must be 2, 1 and 0 on successive frames. The loop leaves at 0
    // before the decrement, since the unsigned counter would wrap round.
    for (std::size_t left = made.size() - 1;; --left) {
        yard.Step();
        ASSERT_EQ(generator->EnemiesList().size(), left);
        if (left == 0) break;
    }
}

TEST(DynamicEnemyGenerator, ABatchFallingDueWhileTheGameIsStoppedMakesNothing) {
    EnemyYard yard;
    Harnvik::GameManager* manager = StillGameManager(yard);
    yard.Player({0, 0.5f, 0});
    DynamicEnemyGenerator* generator = Generator(yard, {DummyEnemy("EnemyA")});
    generator->minTimeGeneration = 3;
    generator->maxTimeGeneration = 3;
    manager->SetIsGameStopped(true);
    // Two frames past the 5 s mark, so the first batch has fallen due and been skipped.
    yard.Step(Frames(5.0f) + 2);
    EXPECT_TRUE(RootsTagged(yard.world, "EnemyA").empty());
    // The attempt counts: the next one is scheduled after another pause.
    EXPECT_TRUE(generator->IsInvoking("GenerateEnemies"));
    manager->SetIsGameStopped(false);
    // The skipped batch was due at about frame 300 and the next follows 180 frames later, near
    // 480. This check is at frame 476 and the last one at 488, on either side of it.
    yard.Step(Frames(2.9f));
    EXPECT_TRUE(RootsTagged(yard.world, "EnemyA").empty());
    yard.Step(Frames(0.2f));
    EXPECT_FALSE(RootsTagged(yard.world, "EnemyA").empty());
}

TEST(DynamicEnemyGenerator, OutOfRangeCountsAreClampedWithOneErrorLine) {
    struct Case {
        int maxNpcCount;
        std::size_t templates;
        int clampedCount;
        std::size_t usedTemplates;
        std::vector<std::string> errors;
    };
    // The first two rows sit on the limits themselves and must pass without a report; the others
    // go past them.
    const Case cases[] = {
        {1, 1, 1, 1, {}},
        {255, 256, 255, 256, {}},
        {256, 1, 255, 1, {"DynamicEnemyGenerator: maxNpcCount 256 is outside 1..255; it is clamped."}},
        {0, 1, 1, 1, {"DynamicEnemyGenerator: maxNpcCount 0 is outside 1..255; it is clamped."}},
        {-5, 1, 1, 1, {"DynamicEnemyGenerator: maxNpcCount -5 is outside 1..255; it is clamped."}},
        {3, 300, 3, 256, {"DynamicEnemyGenerator: 300 enemiesTemplates; only the first 256 are used."}},
    };
    auto one = DummyEnemy("EnemyA");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxNpcCount);
        EnemyYard yard;
        StillGameManager(yard);
        yard.Player({0, 0.5f, 0});
        // The vector repeats one shared template, so even 300 entries cost a single prefab.
        DynamicEnemyGenerator* generator = Generator(yard, std::vector(c.templates, one));
        generator->maxNpcCount = c.maxNpcCount;
        // Opened after the setup, so it holds only what the first frame reports.
        Engine::LogCapture log;
        yard.Step();
        EXPECT_EQ(log.Errors(), c.errors);
        EXPECT_EQ(generator->maxNpcCount, c.clampedCount);
        EXPECT_EQ(generator->enemiesTemplates.size(), c.usedTemplates);
    }
}

TEST(DynamicEnemyGenerator, AMissingPlayerOrGameManagerIsReported) {
    {
        EnemyYard yard;
        Engine::LogCapture log;
        Generator(yard, {DummyEnemy("EnemyA")});
        // 8 s is well past the first batch at 5 s. Each message must still appear just once, the
        // player's first, and no enemy may be made without a player.
        yard.Step(Frames(8.0f));
        EXPECT_EQ(log.Errors(),
                  (std::vector<std::string>{"DynamicEnemyGenerator: no player found in the game.",
                                            "DynamicEnemyGenerator: no GameManager was found in the game."}));
        EXPECT_TRUE(RootsTagged(yard.world, "EnemyA").empty());
    }
    {
        // Without a game manager the batches still come: nothing can say the game is stopped.
        EnemyYard yard;
        Engine::LogCapture log;
        yard.Player({0, 0.5f, 0});
        Generator(yard, {DummyEnemy("EnemyA")});
        yard.Step(Frames(5.0f) + 2);
        EXPECT_EQ(log.Errors(),
                  std::vector<std::string>{"DynamicEnemyGenerator: no GameManager was found in the game."});
        EXPECT_FALSE(RootsTagged(yard.world, "EnemyA").empty());
    }
}

}  // namespace
}  // namespace HarnvikTest
