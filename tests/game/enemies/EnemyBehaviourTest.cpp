// The enemy soldier's brain against the real physics, navigation and animation, headless.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/flow/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "tests/game/enemies/EnemyYard.h"
#include "tests/support/Decals.h"

using Engine::Vector3;
using Harnvik::EnemyBehaviour;
using State = Harnvik::EnemyBehaviour::EnemyState;

namespace HarnvikTest {
namespace {

// Runs one enemy per yard through whole frames and reads back what it decided: its state, the
// position it remembers, its movement values and the bullets in the world. Each test builds its
// own EnemyYard, places a player and an enemy, changes settings before the first Step where it
// needs to, then steps at 60 frames a second. Name turns a state into text so that a failed
// comparison prints a word. The death toll is static and outlives a yard, so the death tests
// compare it with a value taken beforehand.
const char* Name(State s) {
    switch (s) {
        case State::Patrol:
            return "Patrol";
        case State::Search:
            return "Search";
        case State::Attack:
            return "Attack";
    }
    return "?";
}

// Each comparison at its edge: the enemy at the origin faces +z; one frame decides.
TEST(EnemyPerception, EdgesOfHearingViewAndShootRadius) {
    // The angle is atan(6/3), about 63.4 degrees. It is computed rather than typed in because the
    // cases below need the exact float for the edge and a value just under it.
    const float sideAngle = Vector3::Angle(Vector3::Forward(), Vector3{6, 0, 3});
    struct Case {
        const char* what;
        Vector3 player;
        float noise;
        float fieldOfView;
        float shootRadius;
        State expected;
    };
    // Each row leaves one limit in charge. At (0, 0, -10) the player is directly behind, outside
    // the 80 degree view, so only noise can reveal him. At (6, 0, 3) he is silent and about 6.7
    // away, well inside the radius of 40, so only the angle counts. At (0, 0, 10) he is in plain
    // view, so only the shoot radius chooses between Search and Attack.
    const Case cases[] = {
        {"noise equal to the distance is not heard", {0, 0, -10}, 10.0f, 80.0f, 40.0f, State::Patrol},
        {"noise just above the distance is heard", {0, 0, -10}, Above(10.0f), 80.0f, 40.0f, State::Attack},
        {"an angle exactly the field of view is in view", {6, 0, 3}, 0.0f, sideAngle, 40.0f, State::Attack},
        {"an angle just past the field of view is not",
         {6, 0, 3},
         0.0f,
         Below(sideAngle),
         40.0f,
         State::Patrol},
        {"a distance exactly the shoot radius does not attack",
         {0, 0, 10},
         0.0f,
         80.0f,
         10.0f,
         State::Search},
        {"a distance just inside the shoot radius attacks",
         {0, 0, 10},
         0.0f,
         80.0f,
         Above(10.0f),
         State::Attack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyYard yard;
        StandInPlayer* player = yard.Player(c.player);
        player->SetNoise(c.noise);
        EnemyBehaviour* enemy = yard.Enemy({0, 0, 0});
        ASSERT_NE(enemy, nullptr);
        // The field is found by its name as text, so the compiler does not catch a rename here.
        EnemyYard::SetDesignerValue(*enemy, "_fieldOfView", c.fieldOfView);
        enemy->_shootRadius = c.shootRadius;
        yard.Step();
        EXPECT_STREQ(Name(enemy->State()), Name(c.expected));
        const bool noticed = c.expected != State::Patrol;
        // Comparing two booleans tests both directions: a noticed player's position must be
        // stored, and an unnoticed player's position must not be. Search counts as noticed just as
        // Attack does.
        EXPECT_EQ(enemy->PreviousPlayerPosition() == c.player, noticed);
    }
}

TEST(EnemyPerception, AHeardPlayerBehindIsAttackedOnlyWhenTheRayReachesHim) {
    struct Case {
        const char* what;
        float noise;
        bool wall;
        State expected;
        bool remembered;
    };
    // A noise of 10 carries over the distance of 8, so the first two rows differ only in the wall.
    // Hearing alone fills in the remembered position; the clear ray decides whether it becomes an
    // attack.
    const Case cases[] = {
        {"heard behind, in the open: attacked", 10.0f, false, State::Attack, true},
        {"heard behind a wall: searched for where he is", 10.0f, true, State::Search, true},
        {"unheard behind: ignored", 0.0f, false, State::Patrol, false},
    };
    const Vector3 behind{0, 0, -8};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyYard yard;
        // The wall stands halfway to the player, from the floor to a height of 3 and 2 to either
        // side, so it cuts the straight line between them.
        if (c.wall) yard.Wall({0, 1.5f, -4}, {4, 3, 0.5f});
        yard.Player(behind)->SetNoise(c.noise);
        EnemyBehaviour* enemy = yard.Enemy({0, 0, 0});
        ASSERT_NE(enemy, nullptr);
        yard.Step();
        EXPECT_STREQ(Name(enemy->State()), Name(c.expected));
        EXPECT_EQ(enemy->PreviousPlayerPosition() == behind, c.remembered);
    }
}

// A last known position at the origin is a destination like any other.
TEST(EnemySearch, ALostPlayerIsSearchedForInTheSameFrameAtHisLastKnownPosition) {
    // From the first post the player is seen at (0, 0, 8), from the second at exactly (0, 0, 0).
    // The second run fails if a zero vector is ever taken to mean that there is no position.
    for (const Vector3 post : {Vector3{0, 0, 0}, Vector3{0, 0, -8}}) {
        EnemyYard yard;
        const Vector3 seenAt = post + Vector3{0, 0, 8};
        StandInPlayer* player = yard.Player(seenAt);
        EnemyBehaviour* enemy = yard.Enemy(post);
        ASSERT_NE(enemy, nullptr);
        // Without attack motion the enemy does not strafe, so it is still at its post when the
        // player vanishes.
        enemy->_aiBehaviour.attackMotion = EnemyBehaviour::AttackMotion::None;
        yard.Step();
        ASSERT_EQ(enemy->State(), State::Attack);

        player->GetNode().SetPosition(post + Vector3{0, 0, -12});  // behind the enemy, silent
        yard.Step();
        EXPECT_EQ(enemy->State(), State::Search);
        EXPECT_EQ(enemy->PreviousPlayerPosition(), seenAt);
        auto* agent = enemy->GetNode().GetComponent<Engine::NavMeshAgent>();
        EXPECT_TRUE(agent->HasDestination());
        // The destination is the place where he was seen, not the one he has moved to, 20 units
        // further back.
        EXPECT_EQ(agent->Destination(), seenAt);

        // Root motion walks it there and it stops within the agent's stopping distance.
        yard.Step(300);
        EXPECT_EQ(enemy->State(), State::Search);
        const Vector3 at = enemy->GetNode().Position();
        // Height is left out of the distance because the remembered point lies at y 0 and the node
        // may not. The extra 0.6 allows for root motion not halting exactly at the stopping
        // distance.
        EXPECT_LT(Vector3::Distance({at.x, 0, at.z}, seenAt), agent->stoppingDistance + 0.6f)
            << "seen at z " << seenAt.z;
        // This bound does not depend on the stopping distance: the enemy has to cover more than 5
        // of the 8 units. With the check above alone, a large stopping distance would let an enemy
        // that never moved pass.
        EXPECT_GT(at.z, seenAt.z - 3.0f) << "seen at z " << seenAt.z;
    }
}

TEST(EnemySearch, WithSearchSettingsNoneTheEnemyStandsForGood) {
    EnemyYard yard;
    StandInPlayer* player = yard.Player({0, 0, 8});
    EnemyBehaviour* enemy = yard.Enemy({0, 0, 0});
    ASSERT_NE(enemy, nullptr);
    enemy->_aiBehaviour.attackMotion = EnemyBehaviour::AttackMotion::None;
    enemy->_aiBehaviour.searchSettings = EnemyBehaviour::SearchSettings::None;
    yard.Step();
    ASSERT_EQ(enemy->State(), State::Attack);
    player->GetNode().SetPosition({0, 0, -12});
    // The reference position is taken two frames after the player disappears, so that the change
    // from Attack to Search does not count as drift during the following 4 seconds.
    yard.Step(2);
    const Vector3 stood = enemy->GetNode().Position();
    yard.Step(240);
    EXPECT_EQ(enemy->State(), State::Search);
    EXPECT_EQ(enemy->Forward(), 0.0f);
    EXPECT_EQ(enemy->Strafe(), 0.0f);
    const Vector3 now = enemy->GetNode().Position();
    EXPECT_LT(Vector3::Distance({now.x, 0, now.z}, {stood.x, 0, stood.z}), 0.02f);
}

TEST(EnemyPatrol, AfterThePlayersDeathEveryLivingEnemyWalksItsRouteAgain) {
    EnemyYard yard;
    StandInPlayer* player = yard.Player({0, 0, 10});
    // Builds an L-shaped route; for x = -5 it is (-5, 0, -8), (-9, 0, -8), (-9, 0, 0). Three
    // points are the fewest that the set-up check accepts, apart from none. The sign of x keeps
    // the two enemies on opposite sides.
    auto route = [&yard](float x) {
        std::vector<EnemyBehaviour::WaypointBase> r;
        for (Vector3 p : {Vector3{x, 0, -8}, Vector3{x * 1.8f, 0, -8}, Vector3{x * 1.8f, 0, 0}})
            r.push_back({yard.Waypoint(p), 0.5f});
        return r;
    };
    EnemyBehaviour* attacker = yard.Enemy({-5, 0, 0});
    EnemyBehaviour* searcher = yard.Enemy({5, 0, 0});
    ASSERT_TRUE(attacker && searcher);
    attacker->_patrollingSettings.waypoints = route(-5);
    searcher->_patrollingSettings.waypoints = route(5);
    // Both enemies are about 11.2 from the player. That is within the attacker's unchanged radius
    // but beyond 5, so one frame puts the two in different states.
    searcher->_shootRadius = 5.0f;  // sees the player but he is too far to shoot
    yard.Step();
    ASSERT_EQ(attacker->State(), State::Attack);
    ASSERT_EQ(searcher->State(), State::Search);

    player->Die();
    yard.Step();
    for (EnemyBehaviour* e : {attacker, searcher}) {
        const auto* agent = e->GetNode().GetComponent<Engine::NavMeshAgent>();
        // Both must head for the first waypoint within the frame after the death, whichever state
        // they were in. Strafe has to be back at zero as well, or the attacker would carry its
        // sideways motion into the walk.
        EXPECT_EQ(agent->Destination(), e->_patrollingSettings.waypoints[0].destination->Position());
        EXPECT_EQ(e->Strafe(), 0.0f);
    }
    const Vector3 startA = attacker->GetNode().Position(), startS = searcher->GetNode().Position();
    yard.Step(180);
    // The state is left as it was; the route is walked.
    EXPECT_EQ(attacker->State(), State::Attack);
    EXPECT_EQ(searcher->State(), State::Search);
    // The first waypoint is about 8 away at the start. Coming more than 2 closer in 3 seconds
    // shows real walking without tying the test to an exact speed.
    EXPECT_LT(Vector3::Distance(attacker->GetNode().Position(), {-5, 0, -8}),
              Vector3::Distance(startA, {-5, 0, -8}) - 2.0f);
    EXPECT_LT(Vector3::Distance(searcher->GetNode().Position(), {5, 0, -8}),
              Vector3::Distance(startS, {5, 0, -8}) - 2.0f);
}

TEST(EnemyAttack, TheFirstStrafeFrameGoesRight) {
    EnemyYard yard;
    yard.Player({0, 0, 8});
    EnemyBehaviour* enemy = yard.Enemy({0, 0, 0});
    ASSERT_NE(enemy, nullptr);
    // The test relies on the template's own setting, so a changed template stops here instead of
    // failing on the values below.
    ASSERT_EQ(enemy->_aiBehaviour.attackMotion, EnemyBehaviour::AttackMotion::Strafe);
    yard.Step();
    ASSERT_EQ(enemy->State(), State::Attack);
    EXPECT_EQ(enemy->Strafe(), -1.0f);
    EXPECT_EQ(enemy->Forward(), 0.0f);
    // The animator parameter must hold the full value in the same frame, which rules out any
    // smoothing between the two.
    EXPECT_EQ(enemy->GetNode().GetComponent<Engine::Animator>()->GetFloat("Strafe"), -1.0f);
}

// Collects the bullets that still exist, in the order of the world's roots. A bullet that has been
// destroyed drops out of the count, so callers comparing sizes depend on earlier ones still being
// there. The pointers are not owned and are good only until the nodes go.
std::vector<Engine::Node*> Bullets(const Engine::World& world) {
    std::vector<Engine::Node*> out;
    for (const auto& root : world.Roots())
        if (root->Name() == "TestBullet") out.push_back(root.get());
    return out;
}

TEST(EnemyAttack, ALateReAttackFiresFirstAtTheOldAimPoint) {
    EnemyYard yard;
    const Vector3 first{0, 0, 8}, second{3, 0, 9};
    StandInPlayer* player = yard.Player(first);
    EnemyBehaviour* enemy = yard.Enemy({0, 0, 0});
    ASSERT_NE(enemy, nullptr);
    enemy->_aiBehaviour.attackMotion = EnemyBehaviour::AttackMotion::None;
    enemy->_aiBehaviour.searchSettings = EnemyBehaviour::SearchSettings::None;
    // After a shot the aim follows the player for the interval minus the hold, then stays fixed
    // until the weapon is ready. Both values come from the template, so the test scales with them.
    const float interval = enemy->_weaponSettings.weapon->ShootFrequency();
    const float hold = enemy->_weaponSettings.timeBeforeShot;
    // With no hold the aim would follow right up to the shot, which is the case of the next test.
    ASSERT_GT(hold, 0.0f);
    yard.Step();
    ASSERT_EQ(enemy->State(), State::Attack);
    ASSERT_EQ(Bullets(yard.world).size(), 1u);
    EXPECT_FALSE(enemy->_weaponSettings.weapon->CanShoot());

    // Hidden until the following period and the interval have both run out.
    player->GetNode().SetPosition({0, 0, -12});
    // The added 0.1 s is 6 frames. It covers the fraction lost in the cast and leaves the weapon
    // clearly ready.
    yard.Step(static_cast<int>((interval + 0.1f) * 60.0f));
    EXPECT_FALSE(enemy->CanLookAtPlayer());
    EXPECT_TRUE(enemy->_weaponSettings.weapon->CanShoot());
    EXPECT_GT(interval - hold, 0.0f);

    player->GetNode().SetPosition(second);
    yard.Step();
    ASSERT_EQ(enemy->State(), State::Attack);
    const auto bullets = Bullets(yard.world);
    ASSERT_EQ(bullets.size(), 2u);
    // The weapon is ready the moment he reappears, so the shot leaves before the aim has been
    // updated and still uses the point from the first attack.
    EXPECT_EQ(enemy->PreviousFirePlayerPosition(), first);
    const Engine::Node* shot = bullets.back();
    // The aim point is 1.5 above the player's position. A dot product over 0.9999 allows less than
    // one degree, while the new position is about 18 degrees to the side, so the two cannot be
    // confused.
    const Vector3 toOld = (first + Vector3::Up() * 1.5f - shot->Position()).Normalized();
    EXPECT_GT(Vector3::Dot(shot->Forward(), toOld), 0.9999f) << "the first new shot goes where he was";
    EXPECT_TRUE(enemy->CanLookAtPlayer());

    yard.Step();
    EXPECT_EQ(enemy->PreviousFirePlayerPosition(), second) << "from that shot on the aim follows again";
}

TEST(EnemyAttack, WithNoHoldTheAimFollowsThePlayerUntilTheWeaponIsReady) {
    EnemyYard yard;
    StandInPlayer* player = yard.Player({0, 0, 8});
    EnemyBehaviour* enemy = yard.Enemy({0, 0, 0});
    ASSERT_NE(enemy, nullptr);
    enemy->_aiBehaviour.attackMotion = EnemyBehaviour::AttackMotion::None;
    // A hold of zero makes the following period as long as the whole interval.
    enemy->_weaponSettings.timeBeforeShot = 0.0f;
    Harnvik::EnemyWeapon& gun = *enemy->_weaponSettings.weapon;
    yard.Step();
    ASSERT_FALSE(gun.CanShoot());
    ASSERT_EQ(Bullets(yard.world).size(), 1u);
    // The re-arm and the end of the following fall due in the same frame, the end first: the next
    // shot goes in that frame, where the player stood in the frame before.
    int frames = 0;
    Vector3 before = player->GetNode().Position();
    // The limit of 600 frames, 10 seconds, ends the loop if the second shot never comes; the size
    // check after it then reports the failure.
    while (Bullets(yard.world).size() == 1u && frames < 600) {
        // The player shifts by 0.01 each frame, so every frame has its own position and an aim
        // that lags by one frame shows up.
        const Vector3 at{0.01f * static_cast<float>(frames), 0, 8};
        player->GetNode().SetPosition(at);
        yard.Step();
        ++frames;
        if (Bullets(yard.world).size() == 1u) {
            ASSERT_EQ(enemy->PreviousFirePlayerPosition(), at) << "frame " << frames;
            // Updated only in frames without a new bullet, so after the loop it holds the position
            // from the frame before the shot.
            before = at;
        }
    }
    ASSERT_EQ(Bullets(yard.world).size(), 2u);
    // Rounding matters because the float product can land just under a whole number: an interval
    // of 0.5 s has to give 30 frames, not 29.
    EXPECT_EQ(frames, static_cast<int>(std::lround(gun.ShootFrequency() * 60.0f)));
    EXPECT_EQ(enemy->PreviousFirePlayerPosition(), before);
}

TEST(EnemyDeath, ACarKillsOnlyWhileThePlayerDrivesAndTheKillCountsOnce) {
    EnemyYard yard;
    StandInPlayer* player = yard.Player({0, 0, -20});
    EnemyBehaviour* enemy = yard.Enemy({0, 0, 0});
    ASSERT_NE(enemy, nullptr);
    Engine::Node* car = yard.world.CreateNode("Car");
    car->SetTag("Car");
    car->SetLayer(Engine::LayerMask::NameToLayer("Vehicle"));
    // The box is 1.4 high around y 0.9, so its underside is at 0.2 and it does not rub on the
    // floor.
    car->SetPosition({8, 0.9f, 0});
    car->AddComponent<Engine::BoxCollider>()->size = {1.8f, 1.4f, 4};
    auto* body = car->AddComponent<Engine::Rigidbody>();
    // A kinematic body goes where MovePosition sends it, so the path is the same in each pass and
    // the enemy cannot push the car aside.
    body->isKinematic = true;
    yard.Step(2);
    const int before = Harnvik::GameManager::deathtoll;

    // Moves onto the enemy and back out again. Ending clear of him is what gives the next call a
    // fresh contact.
    auto driveThrough = [&] {
        body->MovePosition({0, 0.9f, 0});
        yard.Step(3);
        body->MovePosition({8, 0.9f, 0});
        yard.Step(3);
    };
    driveThrough();
    EXPECT_TRUE(enemy->IsAlive()) << "a car with nobody driving does nothing";

    player->SetIsDrivingCar(true);
    driveThrough();
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_EQ(Harnvik::GameManager::deathtoll, before + 1);
    // Neither a second pass over the body nor a direct call may add to the toll.
    driveThrough();
    enemy->EnemyDie();
    EXPECT_EQ(Harnvik::GameManager::deathtoll, before + 1);
}

TEST(EnemyDeath, DamageAndASecondDeathAreIgnoredOnADeadEnemy) {
    EnemyYard yard;
    yard.Player({0, 0, -20});
    EnemyBehaviour* enemy = yard.Enemy({0, 0, 0});
    ASSERT_NE(enemy, nullptr);
    yard.Step(2);
    Engine::ParticleSystem* blood = enemy->_bloodEffect.Get();
    ASSERT_NE(blood, nullptr);
    const int before = Harnvik::GameManager::deathtoll;

    const Vector3 hit{0.1f, 1.5f, 0.2f};
    enemy->ApplyDamage(5.0f, hit);
    // The template starts with 20 points: 5 leaves 15, a hit of 0 changes nothing, and the later
    // 15 brings it to exactly 0, which already kills.
    EXPECT_EQ(enemy->HP(), 15.0f);
    EXPECT_EQ(blood->GetNode().Position(), hit);
    EXPECT_TRUE(blood->IsPlaying());
    enemy->ApplyDamage(0.0f, {0, 1, 0});
    EXPECT_EQ(enemy->HP(), 15.0f) << "no damage, but the blood restarts at the new hit";
    EXPECT_EQ(blood->GetNode().Position(), (Vector3{0, 1, 0}));

    enemy->ApplyDamage(15.0f, hit);
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_EQ(Harnvik::GameManager::deathtoll, before + 1);

    // The effect is stopped and the next hit is given a different position, so a restart or a move
    // caused by the dead enemy would be visible in the checks below.
    blood->Stop();
    enemy->ApplyDamage(5.0f, {3, 3, 3});
    enemy->EnemyDie();
    EXPECT_EQ(enemy->HP(), 0.0f);
    EXPECT_FALSE(blood->IsPlaying());
    EXPECT_EQ(blood->GetNode().Position(), hit);
    EXPECT_EQ(Harnvik::GameManager::deathtoll, before + 1);
}

TEST(EnemyDeath, TheRagdollTakesOverAndTheBodyGoesAfterTheDieTime) {
    EnemyYard yard;
    yard.Player({0, 0, -20});
    EnemyBehaviour* enemy = yard.Enemy({0, 0, 0});
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(enemy->_deathSettings.isRagdolled);
    // A carried crate, dropped on death.
    Engine::Node* crate = yard.world.CreateNode("Crate", &enemy->GetNode());
    crate->SetLocalPosition({0, 1.0f, -0.4f});
    crate->AddComponent<Engine::BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    crate->AddComponent<Engine::Rigidbody>();
    enemy->_deathSettings.items = {crate};
    yard.Step(30);
    // This reference turns false once the node is destroyed. The plain enemy pointer cannot be
    // asked that, so it is not used after the die time.
    Engine::Ref<Engine::Node> node(&enemy->GetNode());
    auto* animator = node->GetComponent<Engine::Animator>();
    Engine::Node* chest = animator->GetBoneTransform(Engine::HumanBodyBones::Chest);
    ASSERT_NE(chest, nullptr);
    // Gathered while the crate is still a child, so the crate's own body is in the list. It has to
    // be passive like the limbs during life and become free with them on death.
    const auto bodies = node->GetComponentsInChildren<Engine::Rigidbody>(true);
    ASSERT_GE(bodies.size(), 2u);
    for (const Engine::Rigidbody* rb : bodies) EXPECT_TRUE(rb->isKinematic) << "passive while alive";
    EXPECT_GT(chest->Position().y, 1.0f);

    const int before = Harnvik::GameManager::deathtoll;
    const Vector3 crateAt = crate->Position();
    enemy->EnemyDie();
    EXPECT_EQ(Harnvik::GameManager::deathtoll, before + 1) << "counted at once";
    EXPECT_FALSE(animator->Enabled());
    EXPECT_FALSE(node->GetComponent<Engine::CharacterController>()->Enabled());
    EXPECT_FALSE(node->GetComponent<Engine::CapsuleCollider>()->Enabled());
    EXPECT_FALSE(node->GetComponent<Engine::NavMeshAgent>()->Enabled());
    for (const Engine::Rigidbody* rb : bodies) EXPECT_FALSE(rb->isKinematic);
    // The crate becomes a root of the world but keeps its world position, so it falls from where
    // it was carried and does not jump.
    EXPECT_EQ(crate->Parent(), nullptr);
    EXPECT_EQ(crate->Position(), crateAt);

    yard.Step(120);
    EXPECT_LT(chest->Position().y, 0.6f) << "physics lays the body down";
    EXPECT_LT(crate->Position().y, 0.3f) << "the dropped crate falls";
    Engine::Ref<Engine::Node> crateRef(crate);
    // Two seconds have already run since the death, and 0.2 s is kept in reserve. With a die time
    // of 5 s this steps 2.8 s and stops at about 4.8 s; the 30 frames after it then pass the
    // limit.
    yard.Step(static_cast<int>((enemy->_deathSettings.enemyDieTime - 2.0f - 0.2f) * 60.0f));
    EXPECT_TRUE(node) << "still there just before the die time";
    yard.Step(30);
    EXPECT_FALSE(node);
    // The crate no longer hangs under the enemy, so it does not vanish with him by itself; the
    // dropped items have to be removed as well.
    EXPECT_FALSE(crateRef);
}

// Damage zones ride on the bones: they stop shots at the standing soldier, and once he lies
// dead, shots through the space where he stood fly on to the wall behind him.
TEST(EnemyDeath, DeadZonesLieWithTheBodyAndLeaveTheStandingSpaceFree) {
    // The same must hold whether the body falls by physics or by the death animation.
    for (const char* templ : {"templates/enemy_soldier.json", "templates/enemy_soldier_animated.json"}) {
        EnemyYard yard;
        yard.Player({0, 0, -30});  // silent, behind him
        EnemyBehaviour* enemy = yard.Enemy({0, 0, 0}, 0.0f, templ);
        ASSERT_NE(enemy, nullptr);
        Engine::Node* wall = yard.Wall({0, 1, 6}, {4, 2, 0.4f});
        wall->SetTag("Concrete");
        auto bullet = Engine::Assets::Load<Engine::Prefab>("templates/bullet_player.json");
        ASSERT_NE(bullet, nullptr);
        // Fires along +z from z -3 and tells whether the wall gained a mark. Marks from earlier
        // shots stay, so only an increase counts. The bullet has 20 frames, a third of a second,
        // to cover nearly 9 units, and is destroyed after one second.
        auto shoot = [&](float height) {
            Engine::Node* shot = Engine::Instantiate(*bullet, {0.05f, height, -3},
                                                     Engine::Quaternion::LookRotation(Vector3::Forward()));
            yard.world.Destroy(shot, 1.0f);
            const auto holes = TestSupport::ShownDecals(yard.world, wall).size();
            yard.Step(20);
            return TestSupport::ShownDecals(yard.world, wall).size() > holes;  // it reached the wall
        };
        yard.Step(30);
        Engine::Node* head =
            enemy->GetNode().GetComponent<Engine::Animator>()->GetBoneTransform(Engine::HumanBodyBones::Head);
        ASSERT_NE(head, nullptr);
        const Engine::Node* headZone = yard.world.FindNode("HeadZone");
        ASSERT_NE(headZone, nullptr);
        // Both heights are below the wall's top at 2, so a shot that passes the soldier must hit
        // the wall.
        const float heights[] = {1.62f, 1.15f};
        for (const float h : heights)
            EXPECT_FALSE(shoot(h)) << templ << ": a live soldier stops a shot at " << h;

        enemy->EnemyDie();
        yard.Step(180);  // 3 s
        EXPECT_LT(head->Position().y, 0.7f) << templ << ": the body lies";
        // A zone left standing in the air would be far from the fallen head, so this catches zones
        // that do not follow their bones.
        EXPECT_LT(Vector3::Distance(headZone->Position(), head->Position()), 0.3f) << templ;
        for (const float h : heights) EXPECT_TRUE(shoot(h)) << templ << ": a shot at " << h << " flies on";
    }
}

TEST(EnemyDeath, WithoutRagdollTheDeathAnimationPlays) {
    EnemyYard yard;
    yard.Player({0, 0, -20});
    EnemyBehaviour* enemy = yard.Enemy({0, 0, 0}, 0.0f, "templates/enemy_soldier_animated.json");
    ASSERT_NE(enemy, nullptr);
    ASSERT_FALSE(enemy->_deathSettings.isRagdolled);
    yard.Step(5);
    enemy->EnemyDie();
    auto* animator = enemy->GetNode().GetComponent<Engine::Animator>();
    EXPECT_TRUE(animator->Enabled());
    yard.Step(30);
    EXPECT_EQ(animator->CurrentStateName(0), "Die");
    // Sampled after the death and compared 10 frames later, so it shows that the value no longer
    // changes, not that it is zero.
    const float forward = enemy->Forward();
    yard.Step(10);
    EXPECT_EQ(enemy->Forward(), forward) << "a dead enemy does no frame work";
}

TEST(EnemySetup, WrongSetUpIsReportedInOneLineEach) {
    struct Case {
        const char* what;
        const char* line;
    };
    const Case cases[] = {
        {"timeBeforeShot equal to the interval",
         "EnemyBehaviour: WeaponSettings.timeBeforeShot has to be more or equal 0 and less than "
         "EnemyWeapon.shootFrequency"},
        {"two waypoints",
         "EnemyBehaviour: PatrollingSettings amount of waypoints has to be more than 2 or equal 0"},
        {"wrong tag", "EnemyBahaviour: GameObject doesn't have tag that starts with Enemy..."},
        {"wrong layer", "EnemyBahaviour: GameObject has to be layered as EnemyBase."},
        {"no player", "EnemyBehaviour: no Player found in the game."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied into a string so that the comparisons below test the text; comparing the
        // character pointers would test addresses.
        const std::string what = c.what;
        EnemyYard yard;
        if (what != "no player") yard.Player({0, 0, 10});
        EnemyBehaviour* enemy = yard.Enemy({0, 0, 0});
        ASSERT_NE(enemy, nullptr);
        // Equality is the edge: the hold has to be strictly less than the interval.
        if (what == "timeBeforeShot equal to the interval")
            enemy->_weaponSettings.timeBeforeShot = enemy->_weaponSettings.weapon->ShootFrequency();
        if (what == "two waypoints")
            enemy->_patrollingSettings.waypoints = {{yard.Waypoint({0, 0, 5}), 0},
                                                    {yard.Waypoint({5, 0, 5}), 0}};
        if (what == "wrong tag") enemy->GetNode().SetTag("Soldier");
        if (what == "wrong layer") enemy->GetNode().SetLayer(0);
        // Gives the enemy a valid route of three points, so its standing still comes from the
        // absent player and not from having nowhere to go.
        if (what == "no player")
            enemy->_patrollingSettings.waypoints = {
                {yard.Waypoint({0, 0, 5}), 0}, {yard.Waypoint({5, 0, 5}), 0}, {yard.Waypoint({5, 0, 0}), 0}};
        // Starts after the faulty set-up is in place and before the first frame, where the check
        // reports it. Exactly one error after 30 frames means that the report is not repeated per
        // frame.
        Engine::LogCapture capture;
        yard.Step(30);
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_EQ(capture.Errors()[0], c.line);
        if (what == "no player") {
            EXPECT_EQ(enemy->State(), State::Patrol);
            EXPECT_EQ(enemy->Forward(), 0.0f) << "inert for good";
        } else {
            EXPECT_EQ(enemy->State(), State::Attack) << "it carries on as configured";
        }
    }
}

}  // namespace
}  // namespace HarnvikTest
