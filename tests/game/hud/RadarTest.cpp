// The radar: dots round the player with his heading up, and dots that go with their objects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/common/GameTypes.h"
#include "game/enemies/EnemyBehaviour.h"
#include "game/enemies/StaticEnemyGenerator.h"
#include "game/hud/Radar.h"
#include "game/hud/RadarableObject.h"
#include "platform/EngineServices.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/game/enemies/EnemyYard.h"

using Engine::Vector2;
using Engine::Vector3;
using Harnvik::Radar;
using Harnvik::RadarableObject;

namespace HarnvikTest {
namespace {

/// A dot of 10 x 10 UI units.
std::shared_ptr<Engine::Prefab> DotTemplate() {
    // The 10-unit sizeDelta fixes the rim that later tests expect: half the 200-unit disc less
    // half the dot, 100 - 5 = 95. Changing it here means changing every 95 and each position
    // scaled from it.
    return Engine::Prefab::FromString(R"({"root": {"name": "Dot", "components": [
        {"type": "RectTransform", "sizeDelta": [10, 10]}, {"type": "Image"}]}})",
                                      "templates/test/dot.json");
}

/// A disc of 200 x 200 UI units on a canvas, tagged "Radar": the rim for a 10-unit dot is 95.
Radar* MakeRadar(Engine::World& world, Engine::Node* player, bool tagged = true, bool image = true) {
    Engine::Node* canvas = world.CreateNode("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    Engine::Node* node = world.CreateNode("Radar", canvas);
    // Leaving out the tag or the image serves only the set-up fault cases; the other tests take
    // the defaults.
    if (tagged) node->SetTag("Radar");
    node->AddComponent<Engine::RectTransform>()->sizeDelta = {200, 200};
    if (image) node->AddComponent<Engine::Image>();
    auto* radar = node->AddComponent<Radar>();
    // Set after AddComponent has returned but before any test steps the world, so the radar has
    // its player by its first frame.
    radar->_player = player;
    return radar;
}

// Only attaches the component and its template. The dot itself comes with a later world step, so
// callers must step before they use Dot().
RadarableObject* MakeRadarable(Engine::Node& node) {
    auto* obj = node.AddComponent<RadarableObject>();
    obj->_radarableImageTemplate = DotTemplate();
    return obj;
}

// Dereferences Dot() unchecked, so call it only after a step has made the dot; Dot() is null for
// an object without a template.
Vector2 DotAt(const RadarableObject& obj) {
    return obj.Dot()->GetComponent<Engine::RectTransform>()->anchoredPosition;
}

// Both checks are non-fatal, so a wrong dot reports its two axes together. The tolerance is in UI
// units and absorbs the rounding of the rotation.
void ExpectNear(Vector2 got, Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// gtest builds a new fixture for each test, so no node or dot carries over from one test to the
// next, while type registration runs again each time in the same process. The world member is
// constructed before the constructor's body registers the types.
struct Flat : ::testing::Test {
    Flat() {
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
    }
    Engine::World world;
};

// Each expected dot is the offset turned against the heading, with length distance / 50 * 95 and
// no more than 95. For 25 m ahead that is 25 / 50 * 95 = 47.5 straight up; turned right by 90
// degrees, the same length points left. Height enters the length but not the bearing: {0, 30, 40}
// is 50 m away, so it sits on the rim straight up.
TEST_F(Flat, DotsSitAtTheirBearingFromThePlayersHeadingScaledToTheRange) {
    struct Case {
        const char* what;
        float yaw;       // the player's heading, degrees
        Vector3 offset;  // enemy minus player
        Vector2 dot;     // UI units from the disc's centre; rim 95, range 50
    };
    // The rim's share on each axis at 45 degrees, about 67.2. The offset {-100, 0, 100} is some
    // 141 m long, past the range, so its dot stops at 95 units and splits evenly between the axes.
    const float h = 95.0f * 0.70710678f;
    const std::vector<Case> cases = {
        {"25 m ahead: halfway up", 0, {0, 0, 25}, {0, 47.5f}},
        {"80 m ahead: on the rim", 0, {0, 0, 80}, {0, 95}},
        {"exactly at the range: on the rim", 0, {0, 0, 50}, {0, 95}},
        {"on the right", 0, {50, 0, 0}, {95, 0}},
        {"behind", 0, {0, 0, -25}, {0, -47.5f}},
        {"far ahead on the left, on the rim at 45 degrees", 0, {-100, 0, 100}, {-h, h}},
        {"turned right by 90: the one ahead is on the left", 90, {0, 0, 25}, {-47.5f, 0}},
        {"turned right by 90: the one on the right is ahead", 90, {25, 0, 0}, {0, 47.5f}},
        {"turned round: the one ahead is below", 180, {0, 0, 25}, {0, -47.5f}},
        {"turned left by 90 (270): the one ahead is on the right", 270, {0, 0, 25}, {47.5f, 0}},
        {"straight above: up by the height difference", 0, {0, 10, 0}, {0, 19}},
        {"straight above, turned right: toward world forward, on the left", 90, {0, 10, 0}, {-19, 0}},
        {"on the player: the centre", 30, {0, 0, 0}, {0, 0}},
        {"height counts in the distance", 0, {0, 30, 40}, {0, 95}},
    };
    Engine::Node* player = world.CreateNode("Player");
    MakeRadar(world, player);
    std::vector<RadarableObject*> objects;
    for (const Case& c : cases) {
        (void)c;
        // Every case gets its own object up front, so each row is checked while the dots of all
        // the others are on the radar too.
        objects.push_back(MakeRadarable(*world.CreateNode("Enemy")));
    }
    world.Step(1.0 / 60.0);  // set-up: dots made
    // Away from the origin on all three axes, so a dot worked out from the enemy's world position
    // instead of its offset from the player would miss.
    const Vector3 at{12, 1, -7};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        player->SetPosition(at);
        player->SetRotation(Engine::Quaternion::Euler(0, c.yaw, 0));
        objects[i]->GetNode().SetPosition(at + c.offset);
        world.Step(1.0 / 60.0);
        ASSERT_NE(objects[i]->Dot(), nullptr);
        ExpectNear(DotAt(*objects[i]), c.dot);
        // The dot's local z carries the world z offset, not turned by the heading: with yaw 90 and
        // offset {0, 0, 25} it is still 25, although the dot has moved to the left.
        EXPECT_FLOAT_EQ(objects[i]->Dot()->LocalPosition().z, c.offset.z);
        EXPECT_EQ(objects[i]->Dot()->Parent()->Name(), "Radar");
    }
}

// Checks the turn as a relation between two frames instead of against fixed positions: a quarter
// turn left maps {x, y} to {-y, x}. The object at {10, 0, 20} goes from {19, 38} to {-38, 19}. The
// third object is over 60 m away, so a dot held at the rim is covered as well.
TEST_F(Flat, TurningThePlayerRightTurnsEveryDotAQuarterTurnLeft) {
    Engine::Node* player = world.CreateNode("Player");
    MakeRadar(world, player);
    const std::vector<Vector3> at = {{10, 0, 20}, {-30, 0, 5}, {7, 0, -60}};
    std::vector<RadarableObject*> objects;
    for (Vector3 p : at) {
        Engine::Node* n = world.CreateNode("Enemy");
        n->SetPosition(p);
        objects.push_back(MakeRadarable(*n));
    }
    world.Step(1.0 / 60.0);
    // The first step makes the dots; this one gives them a whole frame to be placed before the
    // baseline is read.
    world.Step(1.0 / 60.0);
    std::vector<Vector2> before;
    // DotAt returns a copy, so the baseline stays put when the next step moves the dots.
    for (auto* o : objects) before.push_back(DotAt(*o));
    player->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
    world.Step(1.0 / 60.0);
    for (std::size_t i = 0; i < objects.size(); ++i)
        ExpectNear(DotAt(*objects[i]), {-before[i].y, before[i].x});
}

TEST_F(Flat, DestroyDotRemovesTheDotAndLeavesTheRadarWorking) {
    Engine::Node* player = world.CreateNode("Player");
    Radar* radar = MakeRadar(world, player);
    Engine::Node* a = world.CreateNode("A");
    Engine::Node* b = world.CreateNode("B");
    b->SetPosition({0, 0, 10});
    RadarableObject* first = MakeRadarable(*a);
    RadarableObject* second = MakeRadarable(*b);
    RadarableObject* never = world.CreateNode("Never")->AddComponent<RadarableObject>();  // no template
    world.Step(1.0 / 60.0);
    // The object without a template adds no entry, so three radarable objects give a count of two.
    ASSERT_EQ(radar->DotCount(), 2u);
    EXPECT_EQ(never->Dot(), nullptr);
    never->DestroyDot();  // no dot: harmless

    // Kept in a local because the node outlives DestroyDot until the next step; the pointer must
    // not be used after that step.
    Engine::Node* dot = first->Dot();
    first->DestroyDot();
    EXPECT_FALSE(dot->ActiveSelf());  // gone from this frame's picture already
    first->DestroyDot();              // twice: harmless
    world.Step(1.0 / 60.0);
    EXPECT_EQ(radar->DotCount(), 1u);
    EXPECT_FALSE(radar->HasDot(first));
    // The entry and the dot's node are separate things: DotCount covers the radar's list,
    // ChildCount shows that the node itself has left the disc.
    EXPECT_EQ(radar->GetNode().ChildCount(), 1);
    // The remaining dot is still placed correctly: 10 m ahead gives 10 / 50 * 95 = 19.
    ExpectNear(DotAt(*second), {0, 19});

    // Removing the object's node (no death) takes its dot; removing just the component, too.
    Engine::Node* secondDot = second->Dot();
    world.Destroy(b);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(radar->DotCount(), 0u);
    // Fatal on purpose: the next line reads through secondDot, which is valid only while the node
    // is still a child of the radar.
    ASSERT_EQ(radar->GetNode().ChildCount(), 1);
    EXPECT_FALSE(secondDot->ActiveSelf());  // hidden with its object, removed a frame later
    world.Step(1.0 / 60.0);
    EXPECT_EQ(radar->GetNode().ChildCount(), 0);
}

TEST_F(Flat, AnObjectRemovedWhileItsDotIsRegisteredIsSkipped) {
    Engine::Node* player = world.CreateNode("Player");
    Radar* radar = MakeRadar(world, player);
    Engine::Node* a = world.CreateNode("A");
    RadarableObject* obj = MakeRadarable(*a);
    world.Step(1.0 / 60.0);
    radar->AddDot(obj);  // twice: still one entry
    EXPECT_EQ(radar->DotCount(), 1u);
    world.Destroy(obj);  // the component alone
    // Two steps, as with a removed node: the entry goes first and the dot's node a frame later.
    world.Step(1.0 / 60.0);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(radar->DotCount(), 0u);
    EXPECT_EQ(radar->GetNode().ChildCount(), 0);
}

TEST_F(Flat, SetUpFaultsAreReportedAndNothingBreaks) {
    struct Case {
        const char* what;
        bool radar, tagged, image;
        std::vector<std::string> errors;
        bool dot;
    };
    // In the first row the tagged and image values have no effect, because MakeRadar is not called
    // at all.
    const std::vector<Case> cases = {
        {"no radar", false, true, true, {"RadarableObject: has not found Radar in the Scene."}, false},
        {"radar not tagged",
         true,
         false,
         true,
         {"Radar: Radar GameObject has to be tagged as Radar.",
          "RadarableObject: has not found Radar in the Scene."},
         false},
        {"radar without an image", true, true, false, {"Radar: Radar has to have Image Component."}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A world for each row, so a radar left from one row cannot be found by the next.
        Engine::World w;
        Engine::LogCapture log;
        Engine::Node* player = w.CreateNode("Player");
        if (c.radar) MakeRadar(w, player, c.tagged, c.image);
        RadarableObject* obj = MakeRadarable(*w.CreateNode("Enemy"));
        w.Step(1.0 / 60.0);
        w.Step(1.0 / 60.0);
        // Compares the whole list after two frames, so an extra message, another order or a
        // message repeated in the second frame fails the row.
        EXPECT_EQ(log.Errors(), c.errors);
        EXPECT_EQ(obj->Dot() != nullptr, c.dot);
        // Run for rows with and without a dot. Nothing is asserted afterwards; the row passes by
        // getting through the call and the step.
        obj->DestroyDot();
        w.Step(1.0 / 60.0);
    }
}

TEST_F(Flat, ADotTemplateWithoutAnImageIsClearedByTheDesignerCheck) {
    Engine::LogCapture log;
    RadarableObject* obj = world.CreateNode("Enemy")->AddComponent<RadarableObject>();
    obj->_radarableImageTemplate =
        Engine::Prefab::FromString(R"({"root": {"name": "Dot", "components": [{"type": "RectTransform"}]}})",
                                   "templates/test/no_image.json");
    // Called directly, with no world step, so the template is cleared by the check itself and not
    // by anything done at start-up. The object is then left like one that never had a template.
    Engine::RunDesignerCheck(*obj);
    EXPECT_EQ(obj->_radarableImageTemplate, nullptr);
    EXPECT_TRUE(log.Contains("RadarableObject: RadarableImagePrefab has to have Image Component."));
}

// Real soldiers from the game's templates, which carry their radar dot.
TEST(RadarSoldiers, ADeadEnemysDotGoesInTheFrameOfItsDeath) {
    EnemyYard yard;
    StandInPlayer* player = yard.Player({0, 0, 0});
    // The radar has to exist before the first step, because that is when the soldier's
    // RadarableObject looks for it.
    Radar* radar = MakeRadar(yard.world, &player->GetNode());
    Harnvik::EnemyBehaviour* enemy = yard.Enemy({0, 0, 10}, 180, "templates/play_enemy_soldier.json");
    ASSERT_NE(enemy, nullptr);
    yard.Step();
    auto* obj = enemy->GetNode().GetComponent<RadarableObject>();
    ASSERT_NE(obj, nullptr) << "the soldier template carries a RadarableObject";
    ASSERT_EQ(radar->DotCount(), 1u);
    Engine::Node* dot = obj->Dot();
    ASSERT_NE(dot, nullptr);

    enemy->ApplyDamage(1000, enemy->GetNode().Position());
    // No step lies between the damage and these two checks, so hiding the dot and dropping its
    // entry must both happen inside ApplyDamage. Only the node's removal may wait for the next
    // frame.
    EXPECT_FALSE(dot->ActiveInHierarchy());
    EXPECT_EQ(radar->DotCount(), 0u);
    yard.Step();
    EXPECT_EQ(radar->GetNode().ChildCount(), 0);
    EXPECT_TRUE(enemy->GetNode().IsAlive());  // the body lies on; its dot does not
}

TEST(RadarSoldiers, ALocationsRemovedEnemiesLeaveNoDot) {
    EnemyYard yard;
    StandInPlayer* player = yard.Player({0, 0, -20});
    Radar* radar = MakeRadar(yard.world, &player->GetNode());
    Engine::Node* gen = yard.world.CreateNode("Generator");
    auto* generator = gen->AddComponent<Harnvik::StaticEnemyGenerator>();
    // One template serves both spawn points below, so the two dots expected later belong to two
    // soldiers made from the same prefab.
    generator->enemies = {Engine::Assets::Load<Engine::Prefab>("templates/play_enemy_soldier.json")};
    Engine::Node* location = yard.world.CreateNode("Location", gen);
    location->SetTag("Location");
    location->SetPosition({0, 0, 10});
    // Centred on z 10 and 10 long, the location would span z 5 to 15 as a scaled unit box. The
    // player's z of 6 then lies inside and -20 well outside.
    location->SetLocalScale({16, 1, 10});
    for (float x : {-4.0f, 4.0f}) {
        Engine::Node* point = yard.world.CreateNode("Point", location);
        point->SetTag("Enemy");
        point->SetPosition({x, 0, 12});
    }
    yard.Step();
    player->GetNode().SetPosition({0, 0, 6});
    yard.Step(3);
    ASSERT_EQ(radar->DotCount(), 2u);
    EXPECT_EQ(radar->GetNode().ChildCount(), 2);

    player->GetNode().SetPosition({0, 0, -20});  // out: removed, nobody killed
    // Several frames, since the soldiers must first be removed and a dot's node goes a frame later
    // than its object.
    yard.Step(3);
    EXPECT_EQ(radar->DotCount(), 0u);
    EXPECT_EQ(radar->GetNode().ChildCount(), 0);

    player->GetNode().SetPosition({0, 0, 6});  // back in: new soldiers, new dots
    yard.Step(3);
    // Exactly two again: entries left over from the first pair would push the count higher.
    EXPECT_EQ(radar->DotCount(), 2u);
}

}  // namespace
}  // namespace HarnvikTest
