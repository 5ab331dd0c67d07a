// The enemy gun: one bullet per ready shot, re-armed after the interval on the scaled clock.
#include <gtest/gtest.h>

#include "game/weapons/EnemyBullet.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "tests/game/enemies/EnemyYard.h"

using Engine::Vector3;

namespace HarnvikTest {
namespace {

int BulletCount(const Engine::World& world) {
    int n = 0;
    for (const auto& root : world.Roots()) n += root->Name() == "TestBullet" ? 1 : 0;
    return n;
}

TEST(EnemyWeapon, OneBulletPerReadyShotAimedAtThePointAndRemovedAfterItsLifeTime) {
    EnemyYard yard;
    Engine::Node* gunNode = yard.world.CreateNode("Gun");
    gunNode->SetPosition({0, 1.4f, 0});
    Engine::Node* muzzle = yard.world.CreateNode("Muzzle", gunNode);
    muzzle->SetLocalPosition({0, 0, 0.5f});
    auto* gun = gunNode->AddComponent<Harnvik::EnemyWeapon>();
    gun->_bulletTemplate = yard.bullet;
    gun->_bulletPosition = muzzle;
    gun->_shootFrequency = 0.5f;
    gun->_bulletLifeTime = 0.3f;
    yard.Step();

    const Vector3 target{4, 1.4f, 6};
    Engine::Node* bullet = gun->Fire(target);
    EXPECT_EQ(gun->Fire(target), nullptr) << "a second shot in the same frame is ignored";
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(BulletCount(yard.world), 1);
    EXPECT_EQ(bullet->Parent(), nullptr);
    EXPECT_EQ(bullet->Position(), muzzle->Position());
    EXPECT_GT(Vector3::Dot(bullet->Forward(), (target - muzzle->Position()).Normalized()), 0.9999f);
    EXPECT_GT(Vector3::Dot(muzzle->Forward(), (target - muzzle->Position()).Normalized()), 0.9999f);

    Engine::Ref<Engine::Node> shot(bullet);
    yard.Step(17);  // 0.283 s
    EXPECT_TRUE(shot);
    EXPECT_FALSE(gun->CanShoot());
    yard.Step(2);
    EXPECT_FALSE(shot) << "gone after its life time";

    // Paused, the interval stands still.
    Engine::Time::SetTimeScale(0.0f);
    yard.Step(60);
    EXPECT_FALSE(gun->CanShoot());
    Engine::Time::SetTimeScale(1.0f);
    yard.Step(12);
    EXPECT_TRUE(gun->CanShoot());
    EXPECT_NE(gun->Fire(target), nullptr);
}

TEST(EnemyWeapon, TheSoldiersShotIsAnEnemyBulletThatKnowsItsGun) {
    EnemyYard yard;
    yard.Player({0, 0, 8});
    auto prefab = Engine::Assets::Load<Engine::Prefab>("templates/enemy_soldier.json");
    ASSERT_NE(prefab, nullptr);
    Engine::Node* soldier = Engine::Instantiate(*prefab, {0, 0, 0}, Engine::Quaternion::Identity());
    auto* enemy = soldier->GetComponent<Harnvik::EnemyBehaviour>();
    Harnvik::EnemyWeapon* gun = enemy->_weaponSettings.weapon.Get();
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->_bulletTemplate, nullptr);
    yard.Step();
    ASSERT_EQ(enemy->State(), Harnvik::EnemyBehaviour::EnemyState::Attack);
    ASSERT_FALSE(gun->CanShoot()) << "the first attack frame fires";
    const auto bullets = yard.world.FindComponents<Harnvik::EnemyBullet>();
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ(bullets[0]->MasterOfBullet(), &gun->GetNode());
}

// Heard from behind, the soldier fires before it has turned: the shot starts in front of it and
// flies back through its own capsule, zones and bones, which it must pass to reach the player.
TEST(EnemyWeapon, TheShotPassesTheShootersOwnColliders) {
    EnemyYard yard;
    StandInPlayer* player = yard.Player({0, 0, -8});
    player->SetNoise(30.0f);
    auto prefab = Engine::Assets::Load<Engine::Prefab>("templates/enemy_soldier.json");
    ASSERT_NE(prefab, nullptr);
    Engine::Node* soldier = Engine::Instantiate(*prefab, {0, 0, 0}, Engine::Quaternion::Identity());
    auto* enemy = soldier->GetComponent<Harnvik::EnemyBehaviour>();
    yard.Step();
    ASSERT_EQ(enemy->State(), Harnvik::EnemyBehaviour::EnemyState::Attack);
    const auto bullets = yard.world.FindComponents<Harnvik::EnemyBullet>();
    ASSERT_EQ(bullets.size(), 1u);
    ASSERT_GT(bullets[0]->GetNode().Position().z, 0.5f) << "fired from in front of the body";
    Engine::Ref<Engine::Node> shot(&bullets[0]->GetNode());
    yard.Step(10);
    ASSERT_TRUE(shot) << "stopped by something else than the player";
    EXPECT_TRUE(bullets[0]->WasUsed());
    EXPECT_LT(shot->Position().z, -5.0f) << "frozen on the way into the player, not in the shooter";
}

// The shooter is the soldier, not the root above him: placed under a location node, his shots
// still stop on a screen that stands under the same node (a layer his eyes look through).
TEST(EnemyWeapon, ASoldierUnderAnotherNodeStillHitsWhatStandsBesideHim) {
    Engine::LogCapture capture;  // zones report that the soldier is not a root, as they should
    EnemyYard yard;
    yard.Player({0, 0, 8})->SetNoise(30.0f);
    Engine::Node* location = yard.world.CreateNode("Location");
    Engine::Node* screen = yard.Wall({0, 1, 4}, {3, 2, 0.2f});
    screen->SetLayer(Engine::LayerMask::NameToLayer("Water"));
    screen->SetParent(location);
    auto prefab = Engine::Assets::Load<Engine::Prefab>("templates/enemy_soldier.json");
    ASSERT_NE(prefab, nullptr);
    Engine::Node* soldier = Engine::Instantiate(*prefab, {0, 0, 0}, Engine::Quaternion::Identity());
    soldier->SetParent(location);
    auto* enemy = soldier->GetComponent<Harnvik::EnemyBehaviour>();
    yard.Step();
    ASSERT_EQ(enemy->State(), Harnvik::EnemyBehaviour::EnemyState::Attack);
    const auto bullets = yard.world.FindComponents<Harnvik::EnemyBullet>();
    ASSERT_EQ(bullets.size(), 1u);
    Engine::Ref<Engine::Node> shot(&bullets[0]->GetNode());
    yard.Step(10);
    EXPECT_FALSE(shot) << "removed by the screen, not frozen on the player behind it";
    EXPECT_EQ(capture.Errors().size(), 6u);
}

}  // namespace
}  // namespace HarnvikTest
