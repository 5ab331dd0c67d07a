// Player bullets in the real physics: the flight's rays, the hit table by tag, holes, effects,
// the push on bodies, the damage zones and the designer checks of the impact templates.
#include <cmath>
#include <string>
#include <vector>

#include "game/enemies/EnemyBehaviour.h"
#include "game/enemies/EnemyDamagable.h"
#include "game/weapons/ImpactMarks.h"
#include "game/weapons/PlayerBullet.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/DecalPool.h"
#include "platform/render/ParticleSystem.h"
#include "tests/game/bullets/BulletFixture.h"
#include "tests/support/Decals.h"

using Engine::Vector3;

namespace HarnvikTest {
namespace {

// Fires player bullets through a stepped physics world and checks what a hit does: whether the
// bullet vanishes or freezes, which hole and effect appear, how hard a body is pushed and how much
// health a damage zone takes. The fixture registers three small effect templates, and Bullet
// builds a bullet template that refers to them by path. Tests either share the fixture's world
// through Box and Fire, or build a fresh world per case where counts must start at zero. Template
// checks need no stepping and read the fields of a built copy.
constexpr int AllButIgnored = ~(1 << 2);

// The root's name is how the tests find the effect later, through FindNode. The particles come in
// one burst and live 0.2 s, inside the 0.3 s duration, so nothing is left to show once the
// duration is over.
std::string Impact(const std::string& name) {
    return R"({"root": {"name": ")" + name +
           R"(", "components": [{"type": "ParticleSystem", "duration": 0.3, "loop": false, "burstCount": 5,
               "emissionRate": 0, "startLifetime": 0.2}]}})";
}

/// The bullet holes `world` shows now.
std::vector<Engine::DecalPool::Placed> Holes(Engine::World& world) { return TestSupport::ShownDecals(world); }

class PlayerBullets : public BulletFixture {
protected:
    // Runs before each test body, because the bullet JSON built by Bullet names these three paths
    // and they have to resolve when it is loaded.
    PlayerBullets() {
        Template("templates/test/impact_ground.json", Impact("GroundImpact"));
        Template("templates/test/impact_metal.json", Impact("MetalImpact"));
        Template("templates/test/impact_concrete.json", Impact("ConcreteImpact"));
    }

    /// A player bullet of `speed` m/s against `mask`, with every hole and effect set.
    std::shared_ptr<Engine::Prefab> Bullet(float speed, int mask = AllButIgnored, float mass = 0.01f,
                                           float damage = 3.0f) {
        // Speed, mask and mass are part of the path, so the three bullets of the push test are
        // three separate templates. A 100 m/s bullet with the default mask and mass becomes
        // player_bullet_100.000000_-5_0.010000.json, since to_string prints six decimals and ~(1
        // << 2) is -5.
        return Template("templates/test/player_bullet_" + std::to_string(speed) + "_" + std::to_string(mask) +
                            "_" + std::to_string(mass) + ".json",
                        BulletJson(R"({"type": "PlayerBullet", "_startSpeed": )" + std::to_string(speed) +
                                       R"(, "_damage": )" + std::to_string(damage) + R"(, "_layerMask": )" +
                                       std::to_string(mask) + R"(,
                    "_bulletHoleSize": 0.1, "_bulletHoleLifetime": 5,
                    "_groundImpactTemplate": "templates/test/impact_ground.json",
                    "_metalImpactTemplate": "templates/test/impact_metal.json",
                    "_concreteImpactTemplate": "templates/test/impact_concrete.json"})",
                                   mass));
    }
};

TEST_F(PlayerBullets, ConsecutiveRaysJoinSoAThinTargetBetweenTwoTickPositionsIsHit) {
    // 500 m/s covers 10 m per tick: the bullet stands at z = 10 and z = 20, the 2 cm plate at 15.
    Engine::Node* plate = Box("Plate", "Concrete", {0, 0, 15}, {2, 2, 0.02f});
    // The Ref turns false once the node is destroyed, which is how the tests tell a removed bullet
    // from a frozen one.
    Engine::Ref<Engine::Node> bullet = Fire(*Bullet(500.0f), {0, 0, 0}, Vector3::Forward());
    Step(1);
    ASSERT_TRUE(bullet);
    EXPECT_NEAR(bullet->Position().z, 10.0f, 1e-3f);
    // The second tick covers z = 10 to 20 and the plate fills only 14.99 to 15.01, so a check of
    // the end positions alone would miss it.
    Step(1);
    EXPECT_FALSE(bullet) << "a concrete hit removes the bullet";
    const auto holes = Holes(world);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0].decal->surface.Get(), plate);
    EXPECT_NEAR(holes[0].centre.z, 14.99f, 1e-3f) << "the hole sits on the near face";
}

TEST_F(PlayerBullets, TargetCloserThanOneTicksTravelIsHitInTheFirstTick) {
    // The "Player" tag is the one in the hit table that keeps the bullet, so its state can still
    // be read after the hit. The near face is at z = 2.5, well inside the first 10 m.
    Box("Body", "Player", {0, 0, 3}, {1, 2, 1});
    Engine::Ref<Engine::Node> bullet = Fire(*Bullet(500.0f), {0, 0, 0}, Vector3::Forward());
    Step(1);
    ASSERT_TRUE(bullet);
    EXPECT_TRUE(bullet->GetComponent<Harnvik::PlayerBullet>()->WasUsed());
    // Compared exactly: the bullet stays at the start of the tick in which it hit and is not moved
    // up to the contact point.
    EXPECT_EQ(bullet->Position(), Vector3(0, 0, 0)) << "a hit bullet does not move";
}

// The shooter's own colliders (its body and a child of it) are passed; another body in the same
// place stops the bullet.
TEST_F(PlayerBullets, TheShootersOwnCollidersArePassed) {
    // The bullet is gone at the end of both passes, so only the hole tells them apart. With the
    // shooter set it reaches the concrete wall and marks it; without, the untagged body at z = 0.5
    // removes it and leaves no mark.
    for (const bool own : {true, false}) {
        Engine::Node* shooter = Box("Shooter", "Untagged", {0, 0, 1}, {1, 2, 1});
        Engine::Node* arm = Box("Arm", "Untagged", {0, 0, 2}, {0.2f, 0.2f, 0.6f});
        arm->SetParent(shooter);
        Engine::Node* wall = Box("Wall", "Concrete", {0, 0, 8}, {3, 3, 0.5f});
        Engine::Ref<Engine::Node> bullet = Fire(*Bullet(100.0f), {0, 0, -1}, Vector3::Forward());
        if (own) bullet->GetComponent<Harnvik::PlayerBullet>()->SetShooter(shooter);
        // The wall's near face is 8.75 m from the start, which 2 m per tick reaches in the fifth
        // tick; the sixth is spare.
        Step(6);
        EXPECT_FALSE(bullet) << "own " << own;
        EXPECT_EQ(Holes(world).size(), own ? 1u : 0u) << "own " << own;
        // The second pass puts its boxes in the same places and expects no hole at all, so the
        // first pass's wall has to be gone together with its mark. The step after the two calls
        // lets the removal take effect.
        world.Destroy(shooter);
        world.Destroy(wall);
        Step(1);
    }
}

TEST_F(PlayerBullets, HitActsByTheTagOfWhatWasHit) {
    struct Case {
        const char* tag;
        bool bulletStays;
        bool hole;
        const char* effect;  // nullptr: none
    };
    const std::vector<Case> cases = {
        {"Player", true, false, nullptr},      {"Ground", false, false, "GroundImpact"},
        {"Metal", false, true, "MetalImpact"}, {"Concrete", false, true, "ConcreteImpact"},
        {"Wood", false, false, nullptr},       {"Untagged", false, false, nullptr},
    };
    auto prefab = Bullet(100.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Engine::World caseWorld;  // one world per case: effects and holes are counted afresh
        // This world is made by hand, without the fixture, so its physics has to be set up before
        // colliders and bullets go in.
        Engine::PhysicsWorld::Ensure(caseWorld);
        Engine::Node* target = caseWorld.CreateNode("Target");
        target->SetTag(c.tag);
        target->SetPosition({0, 0, 5});
        target->AddComponent<Engine::BoxCollider>()->size = {4, 4, 1};
        Engine::Ref<Engine::Node> bullet =
            Engine::Instantiate(*prefab, {0, 0, 0}, Engine::Quaternion::Identity());
        // The near face is at z = 4.5. The bullet stands at 2 and 4 after two ticks and hits
        // during the third, so two ticks remain to show that nothing more happens, while the 0.3 s
        // effect is still alive.
        for (int i = 0; i < 5; ++i) caseWorld.Step(Tick);

        EXPECT_EQ(static_cast<bool>(bullet), c.bulletStays);
        if (c.bulletStays) {
            // 4.0 is where the third tick began, not the face at 4.5.
            EXPECT_NEAR(bullet->Position().z, 4.0f, 1e-3f) << "frozen where it hit";
        }
        EXPECT_EQ(Holes(caseWorld).size(), c.hole ? 1u : 0u);
        EXPECT_EQ(target->ChildCount(), 0) << "a hole is no node";
        const std::vector<const char*> effects = {"GroundImpact", "MetalImpact", "ConcreteImpact"};
        for (const char* name : effects) {
            Engine::Node* effect = caseWorld.FindNode(name);
            // The null test comes first because a std::string must not be built from a null
            // pointer; the string then compares the text rather than the addresses.
            const bool expected = c.effect && std::string(c.effect) == name;
            EXPECT_EQ(effect != nullptr, expected) << name;
            if (effect && expected) {
                // Unlike the frozen bullet, the effect stands at the contact point on the near
                // face.
                EXPECT_EQ(effect->Position(), Vector3(0, 0, 4.5f));
                EXPECT_EQ(effect->Up(), Vector3(0, 0, -1))
                    << "the effect's up axis follows the surface normal";
            }
        }
        caseWorld.Step(0.35);  // past the effect's duration
        for (const char* name : effects) EXPECT_EQ(caseWorld.FindNode(name), nullptr) << name;
    }
}

TEST_F(PlayerBullets, HoleRidesItsNodeKeepsItsSizeAndGoesAfterItsLifetime) {
    // A stretched, turned crate: the hole keeps its own size on it and follows it.
    Engine::Node* crate = Box("Crate", "Metal", {0, 1, 6}, {1, 1, 1});
    // The unit box becomes 4 m wide and 2 m high while its depth stays 1 m, so the near face is at
    // z = 5.5.
    crate->SetLocalScale({4, 2, 1});
    Fire(*Bullet(100.0f), {0, 1, 0}, Vector3::Forward());
    Step(4);
    auto holes = Holes(world);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0].decal->mesh, Harnvik::ImpactMarks::HoleMesh(Harnvik::ImpactMarks::Surface::Metal));
    EXPECT_LT(Vector3::Distance(holes[0].centre, {0, 1, 5.5f}), 1e-4f);
    // The length of a transformed unit vector is the hole's size in the world. If the crate's
    // scale leaked in, the 0.1 m across would come out as 0.4 m.
    EXPECT_NEAR(holes[0].model.MultiplyVector(Vector3::Right()).Magnitude(), 0.1f, 1e-4f);
    EXPECT_NEAR(holes[0].model.MultiplyVector(Vector3::Up()).Magnitude(), 0.1f, 1e-4f);
    // The hole's local up axis is its normal, so on the near face it points back along the
    // bullet's path.
    EXPECT_LT(Vector3::Distance(holes[0].model.MultiplyVector(Vector3::Up()).Normalized(), Vector3::Back()),
              1e-4f)
        << "it faces the shooter";

    crate->SetPosition({3, 2, 6});
    crate->SetRotation(Engine::Quaternion::AngleAxis(90.0f, Vector3::Up()));
    // Read without a step in between: the placement comes from the crate's present pose. The
    // contact lies 0.5 m behind the crate's centre in z, a quarter turn about y takes that offset
    // to -0.5 in x, and 3 - 0.5 gives 2.5.
    holes = Holes(world);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_LT(Vector3::Distance(holes[0].centre, {2.5f, 2, 6}), 1e-4f) << "turned with the crate";

    // Made in the frame of the hit (t = 0.06 s): still there at 5.04 s, gone by 5.08 s.
    Step(static_cast<int>(std::lround(5.04 / Tick)) - 4);
    EXPECT_EQ(Holes(world).size(), 1u);
    // 5.04 s is 252 ticks in all, four of which ran before the crate was moved. The 5 s lifetime
    // ends at 5.06 s, so these two ticks step across it.
    Step(2);
    EXPECT_EQ(Holes(world).size(), 0u);
}

// Near a face's edge the hole shrinks to the room left, and a hit right at the edge leaves none;
// a hole never hangs over the side of a box.
TEST_F(PlayerBullets, HoleShrinksNearAFaceEdgeAndIsLeftOutAtIt) {
    struct Case {
        float x;         // across a 2 m wide wall, edges at +-1
        float diameter;  // 0: no hole
    };
    // The room is the distance to the nearest edge, and the diameter is at most twice that. At x =
    // 0.97 there is 0.03 m left, giving 0.06 m; at 0.99 only 0.02 m would fit, and the hole is
    // dropped instead.
    const std::vector<Case> cases = {{0.0f, 0.1f}, {0.97f, 0.06f}, {0.99f, 0.0f}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].x);
        // The walls stand at z = 5, 15 and 25 and each bullet starts 4 m before its own, so it is
        // already past the earlier ones.
        const float z = 5.0f + static_cast<float>(i) * 10.0f;
        Box("Wall", "Concrete", {0, 0, z}, {2, 3, 0.2f});
        // Holes of earlier cases are still alive, as a case lasts only 0.08 s of their 5 s, so the
        // test counts the increase.
        const auto before = Holes(world).size();
        Fire(*Bullet(100.0f), {cases[i].x, 0, z - 4.0f}, Vector3::Forward());
        Step(4);
        const auto holes = Holes(world);
        ASSERT_EQ(holes.size(), before + (cases[i].diameter > 0.0f ? 1u : 0u));
        if (cases[i].diameter > 0.0f) {
            // Takes the newest hole to be the last one in the list.
            EXPECT_NEAR(holes.back().decal->diameter, cases[i].diameter, 1e-3f);
        }
    }
}

TEST_F(PlayerBullets, EmptyMaskPassesThroughEverythingOnTheClosedFormulaPath) {
    for (float z = 2.0f; z < 20.0f; z += 3.0f) Box("Wall", "Concrete", {0, 0, z}, {3, 3, 0.5f});
    // Along this line x is a quarter of z, so the bullet really goes through the walls at z = 2
    // and 5, which reach out to x = 1.5, before it leaves the row at the side.
    const Vector3 direction = Vector3(1, 0, 4).Normalized();
    Engine::Ref<Engine::Node> bullet = Fire(*Bullet(80.0f, 0), {0, 0, 0}, direction);
    for (int tick = 1; tick <= 40; ++tick) {
        Step(1);
        ASSERT_TRUE(bullet);
        // Computed from the start each time instead of added up, so drift over the ticks would
        // show: 1.6 m after the first, 64 m after the fortieth.
        const Vector3 expected = direction * (80.0f * Tick * static_cast<float>(tick));
        ASSERT_LT(Vector3::Distance(bullet->Position(), expected), 1e-3f) << "tick " << tick;
        ASSERT_EQ(bullet->Forward(), direction);
    }
    // Passing through walls must not count as a hit.
    EXPECT_FALSE(bullet->GetComponent<Harnvik::PlayerBullet>()->WasUsed());
    for (const auto& root : world.Roots()) EXPECT_EQ(root->ChildCount(), 0) << root->Name();
}

TEST_F(PlayerBullets, PushGrowsWithTheBulletsMassAndTheSquareOfItsSpeed) {
    struct Case {
        float mass;
        float speed;
    };
    // The first case is the base; the second doubles the mass and the third the speed, so the
    // expected pushes stand as 1 to 2 to 4.
    const std::vector<Case> cases = {{0.01f, 100.0f}, {0.02f, 100.0f}, {0.01f, 200.0f}};
    const float crateMass = 50.0f;
    std::vector<Engine::Rigidbody*> crates;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // At 5 m apart each bullet has one crate in its way, and all three can fly in the same
        // steps.
        const float x = static_cast<float>(i) * 5.0f;
        Engine::Node* crate = Box("Crate" + std::to_string(i), "Untagged", {x, 0, 10}, {1, 1, 1});
        auto* body = crate->AddComponent<Engine::Rigidbody>();
        body->mass = crateMass;
        // Without gravity the velocity measured at the end comes from the push alone.
        body->useGravity = false;
        crates.push_back(body);
        Fire(*Bullet(cases[i].speed, AllButIgnored, cases[i].mass), {x, 0, 0}, Vector3::Forward());
    }
    // The near faces are 9.5 m away: five ticks at 100 m/s, three at 200 m/s.
    Step(8);  // every bullet has hit by now
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // A force of 10 · ½ m v² for one tick: Δv = 10 · ½ m v² · tick / M.
        const float expected =
            10.0f * 0.5f * cases[i].mass * cases[i].speed * cases[i].speed * Tick / crateMass;
        // For the base case the force is 10 · 0.5 · 0.01 · 100² = 500, which over 0.02 s on 50 kg
        // gives 0.2 m/s. The other two give 0.4 and 0.8.
        EXPECT_NEAR(crates[i]->Velocity().z, expected, expected * 0.02f);
        EXPECT_NEAR(crates[i]->Velocity().x, 0.0f, 1e-3f);
    }
}

TEST_F(PlayerBullets, DamageZonesScaleTheDamageOnceAndForwardItWithTheBulletsPosition) {
    struct Case {
        int zoneLayer;
        float multiplier;
        float expectedLoss;
        bool layerError;
    };
    const std::vector<Case> cases = {
        {9, 2.0f, 6.0f, false},  // "Enemy"
        {0, 1.0f, 3.0f, true},   // wrong layer: reported, still works
        {9, 0.0f, 0.0f, false},  // the hit shows (blood) but hurts nothing
    };
    // The mask leaves out "EnemyBase" (10): the bullet passes the enemy's root capsule.
    auto prefab = Bullet(100.0f, AllButIgnored & ~(1 << 10), 0.01f, 3.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier);
        Engine::LogCapture capture;  // the bare enemy reports that it found no player
        Engine::World caseWorld;
        Engine::PhysicsWorld::Ensure(caseWorld);
        Engine::Node* enemy = caseWorld.CreateNode("Enemy");
        enemy->SetTag("Enemy");
        enemy->SetLayer(10);
        enemy->SetPosition({0, 0, 6});
        auto* root = enemy->AddComponent<Engine::CapsuleCollider>();
        root->radius = 0.6f;
        auto* brain = enemy->AddComponent<Harnvik::EnemyBehaviour>();
        Engine::Node* blood = caseWorld.CreateNode("Blood", enemy);
        auto* bloodEffect = blood->AddComponent<Engine::ParticleSystem>();
        // Must stay off, or the effect could be playing already and the later check would prove
        // nothing about the hit.
        bloodEffect->playOnAwake = false;
        brain->_bloodEffect = bloodEffect;
        Engine::Node* torso = caseWorld.CreateNode("Torso", enemy);
        torso->SetLayer(c.zoneLayer);
        // The zone sits at the enemy's centre, inside the root capsule, so a bullet can reach it
        // only because its mask skips the capsule's layer.
        torso->SetLocalPosition({0, 0, 0});
        torso->AddComponent<Engine::BoxCollider>()->size = {0.5f, 1.0f, 0.3f};
        auto* zone = torso->AddComponent<Harnvik::EnemyDamagable>();
        zone->_damageMultiplier = c.multiplier;
        // The zone's tag, its link to the enemy and the layer report are looked at after this
        // first step and before the shot, so they cannot be results of the hit.
        caseWorld.Step(Tick);
        EXPECT_EQ(torso->Tag(), "EnemyDamagable") << "a zone tags itself";
        EXPECT_EQ(zone->_enemyScript.Get(), brain);
        EXPECT_EQ(capture.Contains("EnemyDamagable: GameObject has to be layered as Enemy."), c.layerError);
        const float before = brain->HP();

        Engine::Ref<Engine::Node> bullet =
            Engine::Instantiate(*prefab, {0, 0, 0}, Engine::Quaternion::Identity());
        // The zone's near face is at z = 5.85, which the third tick reaches from z = 4; the bullet
        // stays there.
        for (int i = 0; i < 4; ++i) caseWorld.Step(Tick);
        ASSERT_TRUE(bullet) << "a zone hit keeps the bullet";
        const Vector3 frozenAt = bullet->Position();
        EXPECT_NEAR(frozenAt.z, 4.0f, 1e-3f);
        EXPECT_TRUE(bloodEffect->IsPlaying());
        EXPECT_EQ(blood->Position(), frozenAt) << "the hit position is the bullet's";
        // The frozen bullet is left in front of the zone for 20 more ticks, so damage dealt again
        // on each tick would add up and show.
        for (int i = 0; i < 20; ++i) caseWorld.Step(Tick);
        ASSERT_TRUE(bullet);
        EXPECT_EQ(bullet->Position(), frozenAt);
        EXPECT_FLOAT_EQ(brain->HP(), before - c.expectedLoss) << "damage × factor, once";
    }
}

TEST_F(PlayerBullets, ImpactTemplatesWithoutAParticleEffectAreClearedOnDesignerEdit) {
    // Neither the root nor the child has a ParticleSystem, so the check has to refuse this
    // template. The next one has it on a child only and has to be accepted.
    Template("templates/test/no_particles.json",
             R"({"root": {"name": "Plain", "children": [{"name": "Child"}]}})");
    Template(
        "templates/test/nested_particles.json",
        R"({"root": {"name": "Nested", "children": [{"name": "Fx", "components": [{"type": "ParticleSystem"}]}]}})");
    struct Case {
        const char* ground;
        const char* metal;
        const char* concrete;
        std::vector<std::string> errors;
    };
    // These two strings must outlive the cases, which keep only the pointers returned by c_str().
    const std::string noFx = "templates/test/no_particles.json";
    const std::string fx = "templates/test/nested_particles.json";
    const std::vector<Case> cases = {
        {noFx.c_str(),
         fx.c_str(),
         fx.c_str(),
         {"PlayerBullet: GroundImpactPrefab prefab has to have ParticleSystem component."}},
        {fx.c_str(),
         noFx.c_str(),
         "",
         {"PlayerBullet: MetalImpactPrefab prefab has to have ParticleSystem component."}},
        {noFx.c_str(),
         noFx.c_str(),
         noFx.c_str(),
         {"PlayerBullet: GroundImpactPrefab prefab has to have ParticleSystem component.",
          "PlayerBullet: MetalImpactPrefab prefab has to have ParticleSystem component.",
          "PlayerBullet: ConcreteImpactPrefab prefab has to have ParticleSystem component."}},
        {fx.c_str(), fx.c_str(), "", {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        // Opened before the template is made, so reports from loading and from building are both
        // caught.
        Engine::LogCapture capture;
        auto prefab =
            Template("templates/test/checked_" + std::to_string(index++) + ".json",
                     BulletJson(std::string(R"({"type": "PlayerBullet", "_groundImpactTemplate": ")") +
                                c.ground + R"(", "_metalImpactTemplate": ")" + c.metal +
                                R"(", "_concreteImpactTemplate": ")" + c.concrete + R"("})"));
        ASSERT_NE(prefab, nullptr);
        const std::unique_ptr<Engine::Node> copy = prefab->Build();
        ASSERT_NE(copy, nullptr);
        // Compares the whole list, so a missing, repeated, extra or reordered line fails: ground
        // comes first, then metal, then concrete.
        EXPECT_EQ(capture.Errors(), c.errors);
        const auto* bullet = copy->GetComponent<Harnvik::PlayerBullet>();
        // The right side compares text, as one operand is a std::string. A refused template must
        // end up as null in the copy, while an accepted one stays.
        EXPECT_EQ(bullet->_groundImpactTemplate != nullptr, c.ground == fx);
        EXPECT_EQ(bullet->_metalImpactTemplate != nullptr, c.metal == fx);
        EXPECT_EQ(bullet->_concreteImpactTemplate != nullptr, c.concrete == fx);
    }
}

}  // namespace
}  // namespace HarnvikTest

namespace HarnvikTest {
namespace {

TEST_F(PlayerBullets, ShippedTemplatesLoadCheckedAndHitAsDesigned) {
    // Stays open for the whole test, so the last check covers loading, flight and hits together.
    Engine::LogCapture capture;
    auto player = Engine::Assets::Load<Engine::Prefab>("templates/bullet_player.json");
    auto enemy = Engine::Assets::Load<Engine::Prefab>("templates/bullet_enemy.json");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(enemy, nullptr);
    for (const char* path :
         {"templates/impact_spark.json", "templates/impact_dust.json", "templates/impact_concrete.json",
          "templates/impact_blood.json", "templates/impact_wood.json"})
        EXPECT_TRUE(Harnvik::PlayerBullet::HasParticleSystem(Engine::Assets::Load<Engine::Prefab>(path)))
            << path;

    // A copy outside any world is enough to read the mask; the shots below use the template
    // itself.
    const std::unique_ptr<Engine::Node> copy = player->Build();
    const auto* bullet = copy->GetComponent<Harnvik::PlayerBullet>();
    const int mask = bullet->_layerMask;
    // Each layer name is turned into its bit and tested on its own, so the trace names the layer
    // that is wrong.
    for (const char* passed : {"Ignore Raycast", "Player", "EnemyBase", "Trigger"})
        EXPECT_EQ(mask & (1 << Engine::LayerMask::NameToLayer(passed)), 0) << passed;
    for (const char* hit : {"Default", "Enemy", "Vehicle", "Ground"})
        EXPECT_NE(mask & (1 << Engine::LayerMask::NameToLayer(hit)), 0) << hit;

    using Surface = Harnvik::ImpactMarks::Surface;
    struct Case {
        const char* tag;
        Surface hole;  // None: no hole
        const char* effect;
    };
    const std::vector<Case> cases = {{"Metal", Surface::Metal, "SparkImpact"},
                                     {"Concrete", Surface::Concrete, "ConcreteImpact"},
                                     {"Ground", Surface::None, "DustImpact"}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].tag);
        // The boxes are 2 m wide and 4 m apart, so each shot meets only its own.
        const float x = static_cast<float>(i) * 4.0f;
        Box(cases[i].tag, cases[i].tag, {x, 1, 20}, {2, 2, 1});
        const auto before = Holes(world).size();
        Fire(*player, {x, 1, 0}, Vector3::Forward(), 1.0f);
        Step(6);
        const auto holes = Holes(world);
        ASSERT_EQ(holes.size(), before + (cases[i].hole != Surface::None ? 1u : 0u));
        if (cases[i].hole != Surface::None) {
            EXPECT_EQ(holes.back().decal->mesh, Harnvik::ImpactMarks::HoleMesh(cases[i].hole));
        }
        // The three effect names differ, so finding one shows that this tag's template was used
        // and not another's.
        EXPECT_NE(world.FindNode(cases[i].effect), nullptr);
    }
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace HarnvikTest
