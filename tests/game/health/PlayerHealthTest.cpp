// The player's health and hit markers: death at zero and not before, the hidden UI, the pain
// sound, the health bar, the markers' direction and lifetime, and the designer checks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/common/GameTypes.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerHP.h"
#include "game/player/PlayerHitMarker.h"
#include "game/weapons/EnemyBullet.h"
#include "platform/EngineServices.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

using Engine::Vector3;

namespace HarnvikTest {
namespace {

// Checks what a hit does to the player by building enemy bullets from JSON and passing them
// straight to ApplyDamage or ShowHitMarker. The fixture sets up a world with a player, a health
// bar and a marker layer; the tests read the outcome from the health, the slider, active flags,
// the audio source and marker rectangles. Time passes only when a test steps the world, so
// lifetimes can be counted in frames. Template() records a failed parse with EXPECT, so it still
// returns and the caller gets null.
std::shared_ptr<Engine::Prefab> Template(const std::string& path, const std::string& json) {
    auto prefab = Engine::Prefab::FromString(json, path);
    EXPECT_NE(prefab, nullptr) << path;
    return prefab;
}

/// A player node with its health and hit marker, a health bar and a marker layer on a canvas.
class PlayerHealth : public ::testing::Test {
protected:
    Engine::World world;
    Engine::LogCapture capture;  // the bare player reports what it lacks (input, camera)
    Engine::Node* player = nullptr;
    Harnvik::PlayerBehaviour* behaviour = nullptr;
    Harnvik::PlayerHP* health = nullptr;
    Harnvik::PlayerHitMarker* hitMarker = nullptr;
    Engine::Slider* bar = nullptr;
    Engine::Node* markers = nullptr;
    std::shared_ptr<Engine::Prefab> bulletTemplate;

    // Both registrations come before any JSON is read, because the templates name their components
    // by strings such as "RectTransform".
    PlayerHealth() {
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Node* canvas = world.CreateNode("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        Engine::Node* barNode = world.CreateNode("HealthBar", canvas);
        barNode->AddComponent<Engine::RectTransform>();
        bar = barNode->AddComponent<Engine::Slider>();
        bar->SetMaxValue(100.0f);
        bar->SetValue(100.0f);
        markers = world.CreateNode("HitMarkers", canvas);
        markers->AddComponent<Engine::RectTransform>();

        player = world.CreateNode("Player");
        player->SetTag("Player");
        behaviour = player->AddComponent<Harnvik::PlayerBehaviour>();
        health = player->AddComponent<Harnvik::PlayerHP>();
        health->_healthBarSlider = bar;
        hitMarker = player->AddComponent<Harnvik::PlayerHitMarker>();
        hitMarker->_damageImgParent = markers;
        // Like the game's marker: the artwork above a pivot that sits on the parent's centre.
        hitMarker->_damageImgPrefab = Template("templates/test/marker.json", R"({"root": {"name": "Marker",
            "components": [{"type": "RectTransform", "pivot": [0.5, -2], "sizeDelta": [20, 40]},
                           {"type": "Image"}]}})");
        // Lets the components get past their set-up and puts the clock at 1/60 s, where the marker
        // lifetime test starts counting.
        world.Step(1.0 / 60.0);
    }

    /// A detached enemy bullet of `damage`, fired by `gun` (nothing flies: the hit is called directly).
    std::unique_ptr<Engine::Node> Bullet(float damage, Engine::Node* gun = nullptr) {
        auto prefab =
            Template("templates/test/hit_" + std::to_string(damage) + ".json",
                     R"({"root": {"name": "Bullet", "components": [{"type": "EnemyBullet", "_damage": )" +
                         std::to_string(damage) + "}]}}");
        // Build() gives a node that the caller owns and no world holds. Written as `*Bullet(1)`,
        // it is destroyed at the end of that statement, so a marker outlives the bullet that
        // caused it.
        std::unique_ptr<Engine::Node> node = prefab->Build();
        node->GetComponent<Harnvik::EnemyBullet>()->SetMasterOfBullet(gun);
        return node;
    }
};

// Checks after every hit, so dying a hit early or late fails as surely as a wrong total. For {30,
// 80, 5} the health goes 70, -10, -15: alive after hit 0, dead after hits 1 and 2.
TEST_F(PlayerHealth, ThePlayerDiesAtZeroAndNotBefore) {
    struct Case {
        std::vector<float> hits;
        int deadFromHit;  // index of the hit that kills; -1: survives
        float hp;
    };
    const std::vector<Case> cases = {
        {{40, 40, 19.5f}, -1, 0.5f},
        {{50, 50}, 1, 0.0f},       // exactly 0 counts as dead
        {{30, 80, 5}, 1, -15.0f},  // below 0, and a hit after death lowers it further
        {{100}, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        // A new world per case keeps death and hidden UI from carrying over; the fixture's own
        // player takes no part here.
        Engine::World caseWorld;
        Engine::Node* canvas = caseWorld.CreateNode("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        Engine::Node* hud = caseWorld.CreateNode("Hud", canvas);
        hud->AddComponent<Engine::RectTransform>();
        Engine::Node* crosshair = caseWorld.CreateNode("Crosshair", canvas);
        crosshair->AddComponent<Engine::RectTransform>();
        Engine::Node* healthBar = caseWorld.CreateNode("HealthBar", canvas);
        healthBar->AddComponent<Engine::RectTransform>();
        auto* slider = healthBar->AddComponent<Engine::Slider>();
        // The range reaches down to -100 so the bar has room for the -15 of the third case.
        slider->SetMinValue(-100.0f);
        slider->SetMaxValue(100.0f);
        Engine::Node* body = caseWorld.CreateNode("Player");
        body->SetTag("Player");
        auto* playerBehaviour = body->AddComponent<Harnvik::PlayerBehaviour>();
        auto* hp = body->AddComponent<Harnvik::PlayerHP>();
        hp->_healthBarSlider = slider;
        // The null between two real elements shows that an empty entry is skipped: the crosshair
        // after it still has to vanish on death.
        hp->_disappearingUI = {hud, nullptr, crosshair};
        caseWorld.Step(1.0 / 60.0);

        for (std::size_t i = 0; i < c.hits.size(); ++i) {
            hp->ApplyDamage(*Bullet(c.hits[i]));
            // The sign is tested first and the index is cast to int, since -1 compared with an
            // unsigned index would become a huge number.
            const bool dead = c.deadFromHit >= 0 && static_cast<int>(i) >= c.deadFromHit;
            EXPECT_EQ(playerBehaviour->IsAlive(), !dead) << "after hit " << i;
            EXPECT_EQ(hud->ActiveSelf(), !dead);
            EXPECT_EQ(crosshair->ActiveSelf(), !dead);
            EXPECT_FLOAT_EQ(slider->Value(), hp->HP()) << "the bar shows the health, below 0 too";
        }
        EXPECT_FLOAT_EQ(hp->HP(), c.hp);
    }
}

// Hits the player with the sound silent, playing and stopped. The playback position tells a
// restart from a sound that runs on, which IsPlaying() alone can't.
TEST_F(PlayerHealth, APainSoundStillPlayingIsNotRestarted) {
    auto* pain = player->AddComponent<Engine::AudioSource>();
    pain->playOnAwake = false;
    pain->clip = Engine::Assets::Load<Engine::AudioClip>("sounds/pain_1.wav");
    ASSERT_NE(pain->clip, nullptr);
    health->_painSound = pain;

    health->ApplyDamage(*Bullet(1));
    ASSERT_TRUE(pain->IsPlaying());
    // Six frames are 0.1 s, well over the 0.05 s asked for below, so a restart would show as a
    // smaller time.
    for (int i = 0; i < 6; ++i) world.Step(1.0 / 60.0);
    const float playedFor = pain->Time();
    ASSERT_GT(playedFor, 0.05f);
    health->ApplyDamage(*Bullet(1));
    EXPECT_GE(pain->Time(), playedFor) << "not restarted from the start";

    pain->Stop();
    health->ApplyDamage(*Bullet(1));
    EXPECT_TRUE(pain->IsPlaying());
    EXPECT_LT(pain->Time(), 0.01f) << "a stopped sound plays again";
    EXPECT_FLOAT_EQ(health->HP(), 97.0f);
    EXPECT_FLOAT_EQ(bar->Value(), 97.0f);
}

// The expected roll is the player's yaw minus the shooter's bearing (+z is 0, +x is 90), wrapped
// to [-180, 180). For yaw -30 and a shooter at (10, 0, 10) the bearing is 45, so the roll is -75.
// The artwork then shows at (-sin roll, cos roll), here (0.966, 0.259): right and a little up.
TEST_F(PlayerHealth, TheHitMarkerPointsTowardTheShooter) {
    struct Case {
        float playerYaw;
        Vector3 shooter;           // relative to the player
        float roll;                // degrees, [-180, 180)
        Engine::Vector2 onScreen;  // where the artwork shows, seen from the screen centre
    };
    const float d = 0.70710678f;
    const std::vector<Case> cases = {
        {0, {0, 0, 10}, 0, {0, 1}},       // ahead: above the crosshair
        {0, {10, 0, 0}, -90, {1, 0}},     // on the right: right of it
        {0, {0, 0, -10}, -180, {0, -1}},  // behind: below it
        {0, {-10, 0, 0}, 90, {-1, 0}},    // on the left: left of it
        {0, {0, 25, 10}, 0, {0, 1}},      // height plays no part
        {90, {10, 0, 0}, 0, {0, 1}},      // turned right, the shooter on +x is ahead
        {90, {0, 0, 10}, 90, {-1, 0}},    // and the one on +z on the left
        {45, {0, 0, 10}, 45, {-d, d}},    // ahead on the left
        {-30, {10, 0, 10}, -75, {0.96592583f, 0.25881905f}},
        {180, {0, 0, 10}, -180, {0, -1}},
    };
    // Away from the origin, so that using the gun's world position in place of its offset from the
    // player would give wrong angles.
    player->SetPosition({3, 1, -2});
    Engine::Node* gun = world.CreateNode("Gun");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.playerYaw << " shooter " << c.shooter.x << ","
                                        << c.shooter.y << "," << c.shooter.z);
        EXPECT_NEAR(Harnvik::PlayerHitMarker::MarkerRoll({0, 0, 0}, c.playerYaw, c.shooter), c.roll, 1e-3f);

        player->SetEulerAngles({0, c.playerYaw, 0});
        gun->SetPosition(player->Position() + c.shooter);
        Engine::Node* marker = hitMarker->ShowHitMarker(*Bullet(1, gun));
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->Parent(), markers);
        EXPECT_EQ(marker->Rotation(), Engine::Quaternion::Euler(0, 0, c.roll));
        // Turned about its pivot, the artwork 100 units above it swings round the parent's centre.
        const Engine::Vector2 centre =
            markers->GetComponent<Engine::RectTransform>()->GetWorldRect().Center();
        const Engine::Vector2 at = marker->GetComponent<Engine::RectTransform>()->GetWorldRect().Center();
        // A pivot of -2 on a height of 40 puts the artwork's centre (0.5 + 2) * 40 = 100 units
        // from the pivot, hence the factor on the table's unit vector.
        EXPECT_NEAR(at.x - centre.x, 100 * c.onScreen.x, 1e-2f);
        EXPECT_NEAR(at.y - centre.y, 100 * c.onScreen.y, 1e-2f);
    }
}

// Two overlapping markers show that each keeps its own clock. Shown at 1/60 s and 31/60 s, they
// are due at 61/60 and 91/60; the counts are taken one frame later, at 62/60 and 92/60, so
// rounding in the summed time can't decide the result.
TEST_F(PlayerHealth, EachHitShowsItsOwnMarkerForOneSecond) {
    Engine::Node* gun = world.CreateNode("Gun");
    gun->SetPosition({0, 0, 10});
    hitMarker->ShowHitMarker(*Bullet(1, gun));  // t = 1/60
    for (int i = 0; i < 30; ++i) world.Step(1.0 / 60.0);
    hitMarker->ShowHitMarker(*Bullet(1, gun));  // t = 31/60
    EXPECT_EQ(markers->ChildCount(), 2);
    for (int i = 0; i < 31; ++i) world.Step(1.0 / 60.0);  // t = 62/60: the first is due
    EXPECT_EQ(markers->ChildCount(), 1);
    for (int i = 0; i < 30; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(markers->ChildCount(), 0);

    // No shooter: nothing to point at.
    EXPECT_EQ(hitMarker->ShowHitMarker(*Bullet(1)), nullptr);
    EXPECT_EQ(markers->ChildCount(), 0);
}

// The checks run while the scene is built, with no world and no frame stepped. A wrong link is
// reported and cleared, while an entry that was null from the start gives no message.
TEST_F(PlayerHealth, DesignerChecksClearWhatIsNotUi) {
    Engine::LogCapture checks;
    auto noImage = Template("templates/test/marker_without_image.json",
                            R"({"root": {"name": "Marker", "components": [{"type": "RectTransform"}]}})");
    // The scene refers to this template by path, so it has to be registered before the scene is
    // read.
    Engine::Assets::Add<Engine::Prefab>("templates/test/marker_without_image.json", noImage);
    auto scene = Template("templates/test/health_checks.json", R"({"root": {"name": "Player", "components": [
        {"type": "PlayerHP", "_disappearingUI": ["Ui", "Plain", null, "Plain", "Ui"]},
        {"type": "PlayerHitMarker", "_damageImgParent": "Plain",
         "_damageImgPrefab": "templates/test/marker_without_image.json"}],
      "children": [{"name": "Ui", "components": [{"type": "RectTransform"}]}, {"name": "Plain"}]}})");
    ASSERT_NE(scene, nullptr);
    const std::unique_ptr<Engine::Node> copy = scene->Build();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(checks.Errors(), (std::vector<std::string>{
                                   "PlayerHP: DisappearingUI element 1 has to be a UI element.",
                                   "PlayerHP: DisappearingUI element 3 has to be a UI element.",
                                   "PlayerHitMarker: DamageImgParent has to be a UI element.",
                                   "PlayerHitMarker: DamageImgPrefab has to have Image component.",
                               }));
    const auto* hp = copy->GetComponent<Harnvik::PlayerHP>();
    // Bad entries become null but aren't removed, so the size stays 5 and the others keep their
    // index. Naming Ui twice is allowed: both entries stay.
    ASSERT_EQ(hp->_disappearingUI.size(), 5u);
    const std::vector<bool> kept = {true, false, false, false, true};
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(static_cast<bool>(hp->_disappearingUI[i]), kept[i]) << i;
    const auto* marker = copy->GetComponent<Harnvik::PlayerHitMarker>();
    EXPECT_FALSE(marker->_damageImgParent);
    EXPECT_EQ(marker->_damageImgPrefab, nullptr);
}

}  // namespace
}  // namespace HarnvikTest
