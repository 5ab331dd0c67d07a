// Locations that fill when the player walks in and empty when he has left them all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/enemies/EnemyBehaviour.h"
#include "game/enemies/GeneratedEnemies.h"
#include "game/enemies/Location.h"
#include "game/enemies/StaticEnemyGenerator.h"
#include "game/flow/GameManager.h"
#include "platform/core/Log.h"
#include "tests/game/enemies/EnemyYard.h"
#include "tests/game/enemies/GeneratorYard.h"

using Engine::Vector3;
using Harnvik::Location;
using Harnvik::StaticEnemyGenerator;

namespace HarnvikTest {
namespace {

// Moves x by one representable float toward the given side, so an edge case misses by the smallest
// possible amount: Past(12, inf) is about 12.000001. A fixed margin such as 0.01 would not notice
// an edge that lies slightly too far out.
float Past(float x, float toward) { return std::nextafter(x, toward); }

TEST(Location, TheRectangleIsTheNodesScaleAroundItsCentreWithTheEdgesInside) {
    EnemyYard yard;
    Engine::Node* node = yard.world.CreateNode("Location");
    node->SetPosition({10, 3, 20});
    // Half the scale goes to each side of the centre: x runs from 10 - 2 to 10 + 2, so 8 to 12,
    // and z from 20 - 3 to 20 + 3, so 17 to 23.
    node->SetLocalScale({4, 1, 6});
    // If the turn counted, (12.5, 20) would be inside: its offset of 2.5 along x becomes about
    // 1.77 on both local axes, within the half sizes 2 and 3. The last case expects false there.
    node->SetRotation(Engine::Quaternion::Euler(0, 45, 0));  // ignored
    const Location location(*node);
    struct Case {
        const char* what;
        float x, z;
        bool inside;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"centre", 10, 20, true},
        {"lower corner", 8, 17, true},
        {"upper corner", 12, 23, true},
        {"on the x edge", 12, 20, true},
        {"on the z edge", 10, 17, true},
        {"just past the upper x edge", Past(12, inf), 20, false},
        {"just past the lower x edge", Past(8, -inf), 20, false},
        {"just past the upper z edge", 10, Past(23, inf), false},
        {"just past the lower z edge", 10, Past(17, -inf), false},
        {"inside the turned square only", 12.5f, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(location.AtThisLocation(c.x, c.z), c.inside);
    }
    EXPECT_FALSE(location.ContainsEnemies());
    EXPECT_FALSE(location.HasGeneratedEnemies());
}

/// A generator node with locations as children; spawn points placed in world coordinates.
struct Locations {
    // Tests fill `enemies` and call Add after this and before the first Step; the generator's
    // location list is read only after that Step.
    explicit Locations(EnemyYard& y) : yard(y) {
        node = yard.world.CreateNode("Generator");
        generator = node->AddComponent<StaticEnemyGenerator>();
    }
    // The location gets its place and scale before its points exist, because changing a parent
    // afterwards would carry the points away from their world coordinates. Passing another `tag`
    // gives a child that the generator must not take for a location.
    Engine::Node* Add(Vector3 center, Vector3 size,
                      const std::vector<std::pair<std::string, Vector3>>& points,
                      const std::string& tag = "Location") {
        Engine::Node* location = yard.world.CreateNode("Location", node);
        location->SetTag(tag);
        location->SetPosition(center);
        location->SetLocalScale(size);
        for (const auto& [pointTag, at] : points) {
            Engine::Node* point = yard.world.CreateNode("Point", location);
            point->SetTag(pointTag);
            point->SetPosition(at);
            // A turn other than identity lets a test see that the enemy takes over the point's
            // rotation and not only its position.
            point->SetRotation(Engine::Quaternion::Euler(0, 30, 0));
        }
        return location;
    }
    // Held by reference, so the yard must be declared before this helper and outlive it.
    EnemyYard& yard;
    Engine::Node* node;
    StaticEnemyGenerator* generator;
};

TEST(StaticEnemyGenerator, SpawnPointsMatchTemplatesByTagAndEmptyLocationsAreDropped) {
    EnemyYard yard;
    // Far outside the rectangles below, so the list can be checked without a current location and
    // without spawned enemies.
    yard.Player({100, 0, 100});
    Locations l(yard);
    auto a = DummyEnemy("EnemyA"), b = DummyEnemy("EnemyB"), alsoA = DummyEnemy("EnemyA");
    // Two templates share the tag EnemyA on purpose: matching must not stop at the first hit.
    l.generator->enemies = {a, b, alsoA};
    l.Add({0, 0, 0}, {10, 1, 10}, {{"EnemyA", {1, 0, 1}}, {"EnemyB", {2, 0, 2}}, {"Untagged", {3, 0, 3}}});
    l.Add({20, 0, 0}, {10, 1, 10}, {{"EnemyC", {20, 0, 1}}});              // matches nothing
    l.Add({40, 0, 0}, {10, 1, 10}, {{"EnemyB", {40, 0, 1}}}, "Untagged");  // not a location
    Engine::Node* grandchild = l.Add({60, 0, 0}, {10, 1, 10}, {{"EnemyB", {60, 0, 1}}});
    Engine::Node* deeper = yard.world.CreateNode("Deeper", grandchild->GetChild(0));
    deeper->SetTag("EnemyA");  // not a direct child of the location
    yard.Step();

    // One tag per template in the same order with duplicates kept, so an index here is also an
    // index into `enemies`.
    ASSERT_EQ(l.generator->EnemiesTags(), (std::vector<std::string>{"EnemyA", "EnemyB", "EnemyA"}));
    const auto& list = l.generator->LocationList();
    // Of the four added nodes the first and the last remain; the second has no matching point and
    // the third has the wrong tag.
    ASSERT_EQ(list.size(), 2u);
    // An "EnemyA" point matches templates 0 and 2: one entry each, in template order.
    ASSERT_EQ(list[0].EnemyList().size(), 3u);
    EXPECT_EQ(list[0].EnemyList()[0].EnemyTemplate(), a);
    EXPECT_EQ(list[0].EnemyList()[1].EnemyTemplate(), alsoA);
    EXPECT_EQ(list[0].EnemyList()[2].EnemyTemplate(), b);
    ASSERT_EQ(list[1].EnemyList().size(), 1u);
    // The lower x edge is 60 - 10 / 2 = 55, which proves that the second entry is the location
    // added last.
    EXPECT_EQ(list[1].MinCoordinates().x, 55.0f);
    EXPECT_EQ(l.generator->CurrentLocation(), nullptr);
}

TEST(StaticEnemyGenerator, EnemiesStandOnTheirSpawnPointsFromTheFrameThePlayerStepsOnTheEdge) {
    EnemyYard yard;
    // The location below spans -5 to 5 on both axes, so the player starts half a metre outside its
    // x edge.
    StandInPlayer* player = yard.Player({5.5f, 0, 0});
    Locations l(yard);
    l.generator->enemies = {DummyEnemy("EnemyA")};
    l.Add({0, 0, 0}, {10, 1, 10}, {{"EnemyA", {1, 0, 2}}, {"EnemyA", {-3, 0, 4}}});
    // The count is static and may hold entries from earlier tests, so only the difference is
    // checked.
    const int before = Harnvik::GeneratedEnemies::Count();
    yard.Step(3);
    EXPECT_TRUE(RootsTagged(yard.world, "EnemyA").empty());

    // Both coordinates lie exactly on an edge, x at its upper and z at its lower one, and edges
    // belong to the location.
    player->GetNode().SetPosition({5.0f, 0, -5.0f});  // the corner
    yard.Step();
    const auto made = RootsTagged(yard.world, "EnemyA");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Position(), (Vector3{1, 0, 2}));
    EXPECT_EQ(made[1]->Position(), (Vector3{-3, 0, 4}));
    // Compared as an angle with a small tolerance, since the rotation passes through float
    // arithmetic; the positions above are expected to be exact.
    EXPECT_LT(Engine::Quaternion::Angle(made[0]->Rotation(), Engine::Quaternion::Euler(0, 30, 0)), 0.01f);
    EXPECT_EQ(made[0]->Parent(), nullptr);
    EXPECT_EQ(Harnvik::GeneratedEnemies::Count(), before + 2);
    EXPECT_TRUE(l.generator->LocationList()[0].HasGeneratedEnemies());
    yard.Step(10);  // staying inside makes no more
    EXPECT_EQ(RootsTagged(yard.world, "EnemyA").size(), 2u);
}

// Real soldiers: leaving removes them whether alive or dead, without counting a kill, and
// everything they brought goes with them; coming back makes all of them again.
TEST(StaticEnemyGenerator, OutAndBackInBringsTheKilledEnemiesBack) {
    EnemyYard yard;
    StandInPlayer* player = yard.Player({0, 0, -20});
    Locations l(yard);
    l.generator->enemies = {Engine::Assets::Load<Engine::Prefab>("templates/enemy_soldier.json")};
    // Covers x -8 to 8 and z 5 to 15, so z = 6 is inside and z = -20 is well outside.
    l.Add({0, 0, 10}, {16, 1, 10}, {{"Enemy", {-4, 0, 12}}, {"Enemy", {4, 0, 12}}});
    yard.Step();
    // Taken after the first frame and before any soldier exists. Returning to this number later
    // shows that no component of the soldiers, or of anything they created, stays behind.
    const std::size_t baseline = yard.world.ComponentCount();

    player->GetNode().SetPosition({0, 0, 6});
    yard.Step();
    auto made = RootsTagged(yard.world, "Enemy");
    ASSERT_EQ(made.size(), 2u);
    auto* first = made[0]->GetComponent<Harnvik::EnemyBehaviour>();
    // The toll is static and shared between tests, so it is compared relative to this value and
    // put back at the end.
    const int kills = Harnvik::GameManager::deathtoll;
    first->EnemyDie();
    EXPECT_EQ(Harnvik::GameManager::deathtoll, kills + 1);
    // Lets the death run for a few frames, so that leaving has one dead and one living soldier to
    // remove.
    yard.Step(5);

    player->GetNode().SetPosition({0, 0, -20});
    // Destroys the soldiers, so `first` and the pointers in `made` must not be used after this
    // step; `made` is filled again below.
    yard.Step();
    EXPECT_TRUE(RootsTagged(yard.world, "Enemy").empty());
    EXPECT_EQ(yard.world.ComponentCount(), baseline);
    EXPECT_EQ(Harnvik::GameManager::deathtoll, kills + 1);  // removal is not a kill
    EXPECT_FALSE(l.generator->LocationList()[0].HasGeneratedEnemies());

    player->GetNode().SetPosition({0, 0, 6});
    yard.Step();
    made = RootsTagged(yard.world, "Enemy");
    ASSERT_EQ(made.size(), 2u);
    for (Engine::Node* node : made) EXPECT_TRUE(node->GetComponent<Harnvik::EnemyBehaviour>()->IsAlive());
    Harnvik::GameManager::deathtoll = kills;
}

TEST(StaticEnemyGenerator, WalkingStraightIntoAnAdjacentLocationKeepsTheFirstOnesEnemies) {
    EnemyYard yard;
    StandInPlayer* player = yard.Player({-5, 0, 0});
    Locations l(yard);
    l.generator->enemies = {DummyEnemy("EnemyA"), DummyEnemy("EnemyB")};
    l.Add({-5, 0, 0}, {10, 1, 10}, {{"EnemyA", {-5, 0, 2}}});
    l.Add({5, 0, 0}, {10, 1, 10}, {{"EnemyB", {5, 0, 2}}});  // shares the edge x = 0
    yard.Step();
    // No frame of this walk is outside both locations: -2 is in the first, 0 is on the shared edge
    // and so in both, 2 and 5 are in the second. Since the player is never out of everything,
    // nothing is removed.
    for (float x : {-2.0f, 0.0f, 2.0f, 5.0f}) {
        player->GetNode().SetPosition({x, 0, 0});
        yard.Step();
    }
    EXPECT_EQ(RootsTagged(yard.world, "EnemyA").size(), 1u);
    EXPECT_EQ(RootsTagged(yard.world, "EnemyB").size(), 1u);
    EXPECT_EQ(l.generator->CurrentLocation(), &l.generator->LocationList()[1]);

    // Out of both: only the current (second) location empties; the first keeps its enemy.
    player->GetNode().SetPosition({20, 0, 0});
    yard.Step();
    EXPECT_EQ(RootsTagged(yard.world, "EnemyA").size(), 1u);
    EXPECT_TRUE(RootsTagged(yard.world, "EnemyB").empty());
}

TEST(StaticEnemyGenerator, OverlappingLocationsKeepBothSetsUntilBothAreLeftThenOnlyTheCurrentGoes) {
    struct Case {
        const char* what;
        std::vector<Vector3> walk;  // positions after the start in the overlap
        // True means that this location's enemies are expected to remain after the walk, not that
        // the player has left the location.
        bool aLeft, bLeft;
    };
    // A spans x -10..2, B spans x -2..10; the overlap is -2..2. B is later in the list.
    const Case cases[] = {
        {"out of B while still in A, then out of A: only A's enemies go",
         {{-6, 0, 0}, {-20, 0, 0}},
         false,
         true},
        {"into B only, then out", {{6, 0, 0}, {20, 0, 0}}, true, false},
        {"straight out of the overlap: B is current", {{0, 0, 20}}, true, false},
        {"still in A after leaving B keeps both", {{-6, 0, 0}}, true, true},
    };
    // Each case builds its own yard, because the current location and the enemies made so far
    // would otherwise carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyYard yard;
        StandInPlayer* player = yard.Player({0, 0, 0});
        Locations l(yard);
        l.generator->enemies = {DummyEnemy("EnemyA"), DummyEnemy("EnemyB")};
        l.Add({-4, 0, 0}, {12, 1, 10}, {{"EnemyA", {-4, 0, 2}}});
        l.Add({4, 0, 0}, {12, 1, 10}, {{"EnemyB", {4, 0, 2}}});
        // Starting in the overlap fills both locations in one frame. From there the first walk
        // goes to x = -6, in A only, which makes A current while B keeps its enemy; x = -20 then
        // empties A alone.
        yard.Step();
        ASSERT_EQ(RootsTagged(yard.world, "EnemyA").size(), 1u);
        ASSERT_EQ(RootsTagged(yard.world, "EnemyB").size(), 1u);
        for (Vector3 at : c.walk) {
            player->GetNode().SetPosition(at);
            yard.Step();
        }
        EXPECT_EQ(RootsTagged(yard.world, "EnemyA").size(), c.aLeft ? 1u : 0u);
        EXPECT_EQ(RootsTagged(yard.world, "EnemyB").size(), c.bLeft ? 1u : 0u);
    }
}

TEST(StaticEnemyGenerator, WithoutAPlayerItSaysSoAndMakesNothing) {
    EnemyYard yard;
    Engine::LogCapture log;
    Locations l(yard);
    l.generator->enemies = {DummyEnemy("EnemyA")};
    l.Add({0, 0, 0}, {10, 1, 10}, {{"EnemyA", {0, 0, 2}}});
    yard.Step();
    // This player stands in the middle of the location but arrives after the first frame, and the
    // generator does not pick him up later.
    yard.Player({0, 0, 0});
    yard.Step(3);
    // Comparing the whole list also proves that the message comes once, not in each of the four
    // frames.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"StaticEnemyGenerator: no player found in the game."});
    EXPECT_TRUE(RootsTagged(yard.world, "EnemyA").empty());
}

}  // namespace
}  // namespace HarnvikTest
