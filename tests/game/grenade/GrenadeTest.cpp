// The grenade's fuse, label and blast against the real physics, enemies and player, headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/KillTally.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerHP.h"
#include "game/vehicles/VehicleHP.h"
#include "game/vehicles/WheelDrive.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/ImpactMarks.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "tests/game/enemies/EnemyYard.h"
#include "tests/game/player/PlayerYardFixture.h"
#include "tests/support/Decals.h"

using Engine::Vector3;
using Harnvik::Grenade;
using Harnvik::ImpactMarks;

namespace HarnvikTest {
namespace {

/// A live grenade from the game's template, held still (kinematic) at `at` so it goes off there.
Grenade* MakeGrenade(Vector3 at, float fuse) {
    auto prefab = Engine::Assets::Load<Engine::Prefab>("templates/grenade.json");
    if (!prefab) return nullptr;
    Engine::Node* node = Engine::Instantiate(*prefab, at, Engine::Quaternion::Identity());
    if (!node) return nullptr;
    node->GetComponent<Engine::Rigidbody>()->isKinematic = true;
    auto* grenade = node->GetComponent<Grenade>();
    grenade->_delay = fuse;
    return grenade;
}

/// A car body a blast can reach: tag "Car", a box, a rigid body and a VehicleHP with flames and
/// a bang.
Harnvik::VehicleHP* MakeCarHull(Engine::World& world, Vector3 at) {
    Engine::Node* car = world.CreateNode("Car");
    car->SetTag("Car");
    car->SetLayer(Engine::LayerMask::NameToLayer("Vehicle"));
    car->SetPosition(at);
    car->AddComponent<Engine::BoxCollider>()->size = {2, 1, 4};
    car->AddComponent<Engine::Rigidbody>()->mass = 1200;
    car->AddComponent<Harnvik::WheelDrive>();
    Engine::Node* flames = world.CreateNode("Flames", car);
    auto* fire = flames->AddComponent<Engine::ParticleSystem>();
    fire->playOnAwake = false;
    auto* bang = car->AddComponent<Engine::AudioSource>();
    bang->playOnAwake = false;
    bang->clip = Engine::Assets::Load<Engine::AudioClip>("sounds/explosion.wav");
    auto* hp = car->AddComponent<Harnvik::VehicleHP>();
    hp->_flameEffect = fire;
    hp->_explosionSound = bang;
    return hp;
}

TEST(GrenadeFuse, LabelCountsWholeSecondsAndTheBlastComesOnceTimeIsBelowZero) {
    EnemyYard yard;
    Grenade* grenade = MakeGrenade({0, 1, 0}, 5.0f);
    ASSERT_NE(grenade, nullptr);
    Engine::Ref<Engine::Node> node(&grenade->GetNode());
    Engine::Text* label = grenade->_text.Get();
    ASSERT_NE(label, nullptr);

    // 1/50 s frames: the fuse passes 0 exactly on frame 250 and explodes on frame 251.
    const double dt = 1.0 / 50.0;
    yard.world.Step(dt);
    EXPECT_EQ(label->text, "Explode in 4");
    for (int frame = 2; frame <= 200; ++frame) yard.world.Step(dt);
    EXPECT_EQ(label->text, "Explode in 1");
    for (int frame = 201; frame <= 249; ++frame) yard.world.Step(dt);
    EXPECT_EQ(label->text, "Explode in 0");
    EXPECT_FALSE(grenade->HasExploded());
    yard.world.Step(dt);  // frame 250: time left ~0, not yet below
    yard.world.Step(dt);  // frame 251
    EXPECT_FALSE(node) << "the grenade is removed in the frame it explodes";
}

TEST(GrenadeFuse, PauseFreezesTheFuseAndTheLabel) {
    EnemyYard yard;
    Grenade* grenade = MakeGrenade({0, 1, 0}, 2.0f);
    ASSERT_NE(grenade, nullptr);
    // The grenade is removed in the frame it goes off: it is only read while its node lives.
    Engine::Ref<Engine::Node> node(&grenade->GetNode());
    yard.Step(30);
    const float left = grenade->TimeLeft();
    const std::string shown = grenade->_text->text;
    Engine::Time::SetTimeScale(0.0f);
    yard.Step(600);
    ASSERT_TRUE(node) << "the fuse ran on while paused and the grenade went off";
    EXPECT_EQ(grenade->TimeLeft(), left);
    EXPECT_EQ(grenade->_text->text, shown);
    EXPECT_FALSE(grenade->HasExploded());
    Engine::Time::SetTimeScale(1.0f);
    yard.Step(120);
    EXPECT_FALSE(node) << "the fuse runs again once the game goes on";
}

// The blast reaches what the sphere touches: an enemy counts by its body (the root capsule), so
// the distances are from the grenade to the capsule's surface at the grenade's height.
TEST(GrenadeBlast, KillsEnemiesInsideTheRadiusOnly) {
    EnemyYard yard;
    yard.Player({0, 0, -30});
    Harnvik::EnemyBehaviour* inside = yard.Enemy({0, 0, 0});
    Harnvik::EnemyBehaviour* outside = yard.Enemy({0, 0, 0}, 180.0f);
    ASSERT_TRUE(inside && outside);
    const float radius = inside->GetNode().GetComponent<Engine::CapsuleCollider>()->radius;
    const float height = inside->GetNode().GetComponent<Engine::CapsuleCollider>()->center.y;
    inside->GetNode().SetPosition({4.9f + radius, 0, 0});
    outside->GetNode().SetPosition({-(5.1f + radius), 0, 0});
    Harnvik::GameManager::deathtoll = 0;
    // A fuse of 0 goes off in the first frame, before the soldiers' idle sway moves them.
    ASSERT_NE(MakeGrenade({0, height, 0}, 0.0f), nullptr);
    yard.Step(10);
    EXPECT_FALSE(inside->IsAlive()) << "4.9 m";
    EXPECT_TRUE(outside->IsAlive()) << "5.1 m";
    EXPECT_EQ(Harnvik::GameManager::deathtoll, 1)
        << "one kill, though the enemy's zones were in the sphere too";
    EXPECT_EQ(Harnvik::KillTally::Count(Harnvik::KillCause::Grenade), 1);
    EXPECT_EQ(Harnvik::KillTally::Count(Harnvik::KillCause::Bullet), 0);
}

TEST(GrenadeBlast, ACarInTheRadiusExplodesOnceAcrossTwoGrenades) {
    EnemyYard yard;
    Harnvik::VehicleHP* car = MakeCarHull(yard.world, {3, 0.5f, 0});
    Harnvik::VehicleHP* far = MakeCarHull(yard.world, {12, 0.5f, 0});
    yard.Step(2);
    ASSERT_NE(MakeGrenade({0, 0.5f, 0}, 0.05f), nullptr);
    yard.Step(10);
    EXPECT_TRUE(car->WasExplode());
    EXPECT_TRUE(car->_flameEffect->IsPlaying());
    EXPECT_TRUE(car->_explosionSound->IsPlaying());
    EXPECT_FALSE(far->WasExplode());

    // A second blast finds the wreck already burnt: nothing starts again.
    car->_flameEffect->Stop();
    car->_explosionSound->Stop();
    ASSERT_NE(MakeGrenade({1, 0.5f, 0}, 0.05f), nullptr);
    yard.Step(10);
    EXPECT_TRUE(car->WasExplode());
    EXPECT_FALSE(car->_flameEffect->IsPlaying());
    EXPECT_FALSE(car->_explosionSound->IsPlaying());
}

// The shipped car blows up with a fireball, a flash, debris and a column of smoke, its flames
// and their smoke burn on, and the ground under it takes a scorch mark.
TEST(GrenadeBlast, TheShippedCarBlowsUpWithFireballSmokeColumnFlamesAndScorch) {
    EnemyYard yard;
    Engine::LogCapture capture;  // the car's game-manager link finds no game manager here
    auto prefab = Engine::Assets::Load<Engine::Prefab>("templates/car.json");
    ASSERT_NE(prefab, nullptr);
    Engine::Node* node = Engine::Instantiate(*prefab, {4, 0.55f, 0}, Engine::Quaternion::Identity());
    ASSERT_NE(node, nullptr);
    auto* car = node->GetComponent<Harnvik::VehicleHP>();
    ASSERT_NE(car, nullptr);
    yard.Step(30);
    EXPECT_TRUE(TestSupport::ShownDecals(yard.world).empty());
    car->Explode();
    yard.Step(3);
    for (const char* part :
         {"Blast", "Blast/Flash", "Blast/Debris", "Blast/Column", "Flames", "Flames/Smoke"}) {
        Engine::Node* effect = node->FindChild(part);
        ASSERT_NE(effect, nullptr) << part;
        EXPECT_TRUE(effect->GetComponent<Engine::ParticleSystem>()->IsPlaying()) << part;
    }
    const auto marks = TestSupport::ShownDecals(yard.world);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].decal->mesh, ImpactMarks::ScorchMesh());
    EXPECT_NEAR(marks[0].centre.y, 0.0f, 0.01f) << "on the ground, not the car";
    EXPECT_NEAR(marks[0].centre.x, node->Position().x, 0.3f);
}

TEST(GrenadeBlast, PushesLooseBodiesHardAtTheCentreAndBarelyAtTheEdge) {
    EnemyYard yard;
    auto crate = [&](Vector3 at) {
        Engine::Node* node = yard.world.CreateNode("Crate");
        node->SetPosition(at);
        node->AddComponent<Engine::BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
        auto* body = node->AddComponent<Engine::Rigidbody>();
        body->mass = 0.2f;
        body->useGravity = false;
        return body;
    };
    Engine::Rigidbody* near = crate({0.5f, 1, 0});
    Engine::Rigidbody* edge = crate({-4.7f, 1, 0});
    yard.Step(2);
    ASSERT_NE(MakeGrenade({0, 1, 0}, 0.05f), nullptr);
    yard.Step(10);
    const float nearSpeed = near->Velocity().Magnitude();
    const float edgeSpeed = edge->Velocity().Magnitude();
    EXPECT_GT(near->Velocity().x, 0.0f) << "pushed away from the centre";
    EXPECT_LT(edge->Velocity().x, 0.0f);
    EXPECT_GT(nearSpeed, 10.0f * edgeSpeed);
}

TEST(GrenadeBlast, LeavesAScorchMarkOnTheGround) {
    EnemyYard yard;
    yard.Step(2);
    ASSERT_NE(MakeGrenade({2, 0.3f, 1}, 0.05f), nullptr);
    yard.Step(10);
    const auto marks = TestSupport::ShownDecals(yard.world);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].decal->mesh, ImpactMarks::ScorchMesh());
    EXPECT_NEAR(marks[0].decal->diameter, 2.6f, 1e-4f);
    EXPECT_NEAR(marks[0].centre.y, 0.0f, 0.01f);
    EXPECT_NEAR(marks[0].centre.x, 2.0f, 0.01f);
    EXPECT_EQ(yard.world.FindNode("ScorchMark"), nullptr) << "a mark is no node";
}

TEST(GrenadeDesignerCheck, ClearsAnEffectOrSoundOfTheWrongKind) {
    EnemyYard yard;
    Engine::LogCapture capture;
    const auto prefab = Engine::Prefab::FromString(R"({ "root": { "name": "G", "components": [
        { "type": "Grenade", "_explosionEffect": "Fx", "_explosionSound": "Snd" }],
        "children": [ { "name": "Fx" }, { "name": "Snd" } ] } })",
                                                   "tests/bad grenade");
    ASSERT_NE(prefab, nullptr);
    Engine::Node* node = Engine::Instantiate(*prefab, {}, Engine::Quaternion::Identity());
    auto* grenade = node->GetComponent<Grenade>();
    EXPECT_FALSE(grenade->_explosionEffect);
    EXPECT_FALSE(grenade->_explosionSound);
    EXPECT_TRUE(
        capture.Contains("Grenade: ExplosionEffect GameObject has to have ParticleSystem component."));
    EXPECT_TRUE(capture.Contains("Grenade: ExplosionSound GameObject has to have AudioSource component."));
}

class GrenadeBesideThePlayer : public PlayerYard {};

TEST_F(GrenadeBesideThePlayer, TheBlastDoesNotHarmHim) {
    Build();
    auto* hp = playerNode->AddComponent<Harnvik::PlayerHP>();
    Settle();
    const Vector3 before = playerNode->Position();
    ASSERT_NE(MakeGrenade(before + Vector3{0.8f, 0.5f, 0}, 0.05f), nullptr);
    Steps(20);
    EXPECT_TRUE(player->IsAlive());
    EXPECT_EQ(hp->HP(), 100.0f);
    EXPECT_LT(Vector3::Distance(playerNode->Position(), before), 0.05f);
}

}  // namespace
}  // namespace HarnvikTest
