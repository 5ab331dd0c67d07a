// Enemy bullets in the real physics: walls remove them, the player takes the hit and keeps them.
#include <string>

#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerHP.h"
#include "game/player/PlayerHitMarker.h"
#include "game/weapons/EnemyBullet.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/game/bullets/BulletFixture.h"

using Engine::Vector3;

namespace HarnvikTest {
namespace {

// Fires enemy bullets through real physics and follows them tick by tick to see what a wall, an
// ignored layer and the player do to them. At speed 100 and a 0.02 s tick a bullet covers 2 units
// per step, and the expected positions and step counts all follow from that. FireFrom builds on
// the fixture's Fire and adds the shooter, and the tests hold the bullet through a Ref so they can
// ask whether it still exists after its removal.
class EnemyBullets : public BulletFixture {
protected:
    // Initialised after the base constructor has registered the types, which the template's
    // components rely on.
    std::shared_ptr<Engine::Prefab> bullet =
        Template("templates/test/enemy_bullet.json",
                 BulletJson(R"({"type": "EnemyBullet", "_startSpeed": 100, "_damage": 7})"));

    // The gun is recorded as the bullet's master before the next step, so it is known by the time
    // anything is hit. The 2 s lifetime starts at this call.
    Engine::Node* FireFrom(Engine::Node* gun, Vector3 target) {
        Engine::Node* node = Fire(*bullet, gun->Position(), (target - gun->Position()).Normalized(), 2.0f);
        node->GetComponent<Harnvik::EnemyBullet>()->SetMasterOfBullet(gun);
        return node;
    }
};

TEST_F(EnemyBullets, AWallRemovesTheBulletAndTheLayerRaysIgnoreIsPassed) {
    Box("Screen", "Untagged", {0, 1, 3}, {3, 3, 0.2f}, 2);
    Engine::Node* wall = Box("Wall", "Concrete", {0, 1, 9}, {3, 3, 0.5f});
    Engine::Node* gun = world.CreateNode("Gun");
    gun->SetPosition({0, 1, 0});
    Engine::Ref<Engine::Node> shot = FireFrom(gun, {0, 1, 10});
    // Four steps reach z = 8, past the screen at 3 and short of the wall's near face at 9 - 0.25 =
    // 8.75. The fifth would end at 10, so it meets the wall.
    Step(4);
    ASSERT_TRUE(shot) << "passed the screen on the ignored layer";
    EXPECT_NEAR(shot->Position().z, 8.0f, 1e-3f);
    Step(1);
    EXPECT_FALSE(shot);
    EXPECT_EQ(wall->ChildCount(), 0) << "enemy bullets leave no holes";
}

TEST_F(EnemyBullets, AHitOnThePlayerDamagesMarksAndKeepsTheBulletUntilItsLifetimeEnds) {
    Engine::LogCapture capture;  // the bare player reports what it lacks (input, camera)
    Engine::Node* canvas = world.CreateNode("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    Engine::Node* markers = world.CreateNode("Markers", canvas);
    markers->AddComponent<Engine::RectTransform>();
    auto marker =
        Template("templates/test/enemy_bullet_marker.json", R"({"root": {"name": "Marker", "components": [
        {"type": "RectTransform"}, {"type": "Image"}]}})");

    Engine::Node* player = world.CreateNode("Player");
    player->SetTag("Player");
    player->SetLayer(8);
    player->AddComponent<Engine::CapsuleCollider>()->height = 1.8f;
    auto* behaviour = player->AddComponent<Harnvik::PlayerBehaviour>();
    auto* health = player->AddComponent<Harnvik::PlayerHP>();
    auto* hitMarker = player->AddComponent<Harnvik::PlayerHitMarker>();
    hitMarker->_damageImgParent = markers;
    hitMarker->_damageImgPrefab = marker;

    Engine::Node* gun = world.CreateNode("Gun");
    gun->SetPosition({0, 0, 10});
    // Runs one tick with the player complete before the shot, which puts the shot at t = 0.02 s.
    Step(1);
    Engine::Ref<Engine::Node> shot = FireFrom(gun, {0, 0, 0});
    // From z = 10 four steps lead to z = 2, and the fifth would cross the player's capsule at the
    // origin. The bullet stays at 2, where that step began, and the sixth step shows that it
    // neither moves on nor hits again.
    Step(6);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->GetComponent<Harnvik::EnemyBullet>()->WasUsed());
    EXPECT_NEAR(shot->Position().z, 2.0f, 1e-3f) << "frozen where it hit";
    EXPECT_FLOAT_EQ(health->HP(), 93.0f);
    EXPECT_TRUE(behaviour->IsAlive());
    ASSERT_EQ(markers->ChildCount(), 1);
    // The unrotated player faces +z and the gun stands at z = 10, hence a roll of zero.
    EXPECT_NEAR(Engine::UiRoll(*markers->GetChild(0)), 0.0f, 1e-4f)
        << "the shooter straight ahead: the marker points up";

    // The lifetime ends at 2.02 s; the checks fall three ticks before and two after, so rounding
    // of the tick sum cannot flip them.
    Step(91);  // t = 1.96 s; the gun's 2 s lifetime runs from the shot at 0.02 s
    EXPECT_TRUE(shot);
    Step(5);  // t = 2.06 s
    EXPECT_FALSE(shot);
    EXPECT_FLOAT_EQ(health->HP(), 93.0f) << "one hit, one damage";
    // Only these two components must stay silent, since other parts of the bare player are
    // expected to complain.
    EXPECT_FALSE(capture.Contains("PlayerHP:"));
    EXPECT_FALSE(capture.Contains("PlayerHitMarker:"));
}

}  // namespace
}  // namespace HarnvikTest
