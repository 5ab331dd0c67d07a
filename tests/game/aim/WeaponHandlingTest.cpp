// The player's weapon side in the yard, driven by keyboard and mouse replays: gun change, fire
// with the camera kick, reload and its hint, the scope toggle and its observers, grenade take-out
// and throw, the ammunition counter and the crosshair.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/animation/HumanBones.h"
#include "platform/core/Mathf.h"
#include "tests/game/aim/AimFixture.h"

using Engine::Vector3;

namespace HarnvikTest {
namespace {

using Weapons = AimYard;

TEST_F(Weapons, RequestingTheGunInHandDoesNothingAndAnotherGunTakesItsPlace) {
    BuildAim();
    ArmRifle();
    Settle();
    player->UpdateBulletsCountText();
    EXPECT_EQ(counter->text, "90/30") << "the counter shows the reserve first";
    Replay("F 1 mouse down 1\n");  // scope held open
    Steps(3);
    ASSERT_TRUE(player->IsScoping());
    ASSERT_EQ(LastSound(), "sounds/zoom_in.wav");

    Tap("Alpha1");
    EXPECT_EQ(player->CurrentWeaponIndex(), 0);
    EXPECT_TRUE(player->IsScoping()) << "no change, so the scope stays open";
    EXPECT_EQ(LastSound(), "sounds/zoom_in.wav") << "no change sound";
    EXPECT_TRUE(rifle->GetNode().ActiveSelf());

    Tap("Alpha2");
    EXPECT_EQ(player->CurrentWeaponIndex(), 1);
    EXPECT_EQ(input->WeaponIndex, 1);
    EXPECT_EQ(player->CurrentWeaponBehaviour(), pistol);
    EXPECT_EQ(player->WeaponSettings().CurrentWeapon(), &pistol->GetNode());
    EXPECT_FALSE(rifle->GetNode().ActiveSelf());
    EXPECT_TRUE(pistol->GetNode().ActiveSelf());
    EXPECT_FALSE(player->IsScoping());
    EXPECT_FALSE(camera->IsScopeActivated());
    EXPECT_EQ(LastSound(), "sounds/weapon_change.wav");
    EXPECT_EQ(counter->text, "36/12");

    Tap("Alpha3");  // there is no third gun
    EXPECT_EQ(player->CurrentWeaponBehaviour(), pistol);
    EXPECT_TRUE(pistol->GetNode().ActiveSelf());
}

TEST_F(Weapons, ChangePressDuringAReloadIsLostAndTheReloadEndsWithItsClip) {
    BuildAim();
    ArmRifle();
    Settle();
    Replay("F 1 mouse down 0\nF 2 mouse up 0\n");
    Steps(3);
    ASSERT_EQ(rifle->BulletsInMag(), 29);
    Tap("R");
    ASSERT_TRUE(player->IsReloading());
    EXPECT_TRUE(rifle->IsReloading());
    Tap("Alpha2");
    EXPECT_EQ(player->CurrentWeaponIndex(), 0);

    Steps(150);  // the clip raises FinishedReloading about 2 s in
    EXPECT_FALSE(player->IsReloading());
    EXPECT_EQ(player->CurrentWeaponBehaviour(), rifle) << "the press was not kept for later";
    EXPECT_EQ(rifle->BulletsInMag(), 30);
    EXPECT_EQ(rifle->BulletsAmount(), 89);
    EXPECT_EQ(counter->text, "89/30");
    EXPECT_TRUE(rifle->CanShoot());
}

struct IgnoredReload {
    const char* name;
    int inMag;
    int reserve;
    bool grenadeInHand;
};
void PrintTo(const IgnoredReload& c, std::ostream* os) { *os << c.name; }

class ReloadRefused : public AimYard, public ::testing::WithParamInterface<IgnoredReload> {};

TEST_P(ReloadRefused, PressIsConsumedAndNothingStarts) {
    BuildAim();
    ArmRifle();
    SetField(*rifle, "_bulletsInMag", GetParam().inMag);
    SetField(*rifle, "_bulletsAmount", GetParam().reserve);
    Settle();
    if (GetParam().grenadeInHand) {
        Replay("F 1 key down G\n");
        Steps(3);
        ASSERT_TRUE(player->IsThrowingGrenade());
    }
    Replay("F 1 key down R\nF 2 key up R\n");
    Steps(10);
    EXPECT_FALSE(player->IsReloading());
    EXPECT_FALSE(rifle->IsReloading());
    EXPECT_NE(animator->CurrentStateName(1), "Reload");
    EXPECT_NE(animator->NextStateName(1), "Reload");
    EXPECT_EQ(rifle->BulletsInMag(), GetParam().inMag);
}

INSTANTIATE_TEST_SUITE_P(Weapons, ReloadRefused,
                         ::testing::Values(IgnoredReload{"FullMagazine", 30, 90, false},
                                           IgnoredReload{"NoReserve", 10, 0, false},
                                           IgnoredReload{"GrenadeInHand", 10, 90, true}),
                         [](const ::testing::TestParamInfo<IgnoredReload>& c) {
                             return std::string(c.param.name);
                         });

// The last bullet kicks the camera; the dry fire after it does not, yet the counter is refreshed.
// The reload hint comes once per empty magazine and is re-armed by the next reload start.
TEST_F(Weapons, EmptyMagazineShotDoesNotKickAndTheHintComesOncePerEmptyMagazine) {
    BuildAim();
    ArmRifle();
    Settle();
    SetField(*rifle, "_bulletsInMag", 1);
    int hints = 0;
    bool shown = false;
    const auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Steps(1);
            if (input->isUsedReloadUI && !shown) ++hints;
            shown = input->isUsedReloadUI;
        }
    };

    const float pitch = camera->NewY();
    Replay("F 1 mouse down 0\nF 2 mouse up 0\n");
    step(2);
    ASSERT_EQ(rifle->BulletsInMag(), 0);
    EXPECT_LT(camera->NewY(), pitch) << "a shot that leaves the gun kicks the view up";
    EXPECT_EQ(hints, 1);
    step(240);  // the roll is back, the hint has gone after its 2 s
    ASSERT_TRUE(rifle->CanShoot());
    ASSERT_FALSE(shown);
    ASSERT_NEAR(cameraNode->LocalEulerAngles().z, 0.0f, 1e-4f);

    const float restPitch = camera->NewY();
    const float restYaw = camera->NewX();
    counter->text = "stale";
    Replay("F 1 mouse down 0\nF 2 mouse up 0\n");
    step(2);
    EXPECT_FALSE(rifle->CanShoot()) << "the dry fire blocks the gun";
    EXPECT_EQ(camera->NewY(), restPitch);
    EXPECT_EQ(camera->NewX(), restYaw);
    EXPECT_EQ(cameraNode->LocalEulerAngles().z, 0.0f);
    EXPECT_EQ(counter->text, "90/0");
    step(120);
    EXPECT_EQ(hints, 1) << "not offered again for the same empty magazine";

    Tap("R");
    step(150);
    ASSERT_FALSE(player->IsReloading());
    ASSERT_EQ(rifle->BulletsInMag(), 30);
    SetField(*rifle, "_bulletsInMag", 1);
    Replay("F 1 mouse down 0\nF 2 mouse up 0\n");
    step(2);
    EXPECT_EQ(hints, 2) << "the reload start re-armed it";
}

// The desktop controller raises the scope press on the right button's press. A gun without a
// scope swallows it: switching to a gun with one afterwards does not open it.
TEST_F(Weapons, ScopePressWithoutAScopeIsConsumed) {
    BuildAim();
    ArmRifle();
    Settle();
    Tap("Alpha2");
    ASSERT_EQ(player->CurrentWeaponBehaviour(), pistol);
    Replay("F 1 mouse down 1\n");
    Steps(3);
    EXPECT_FALSE(player->IsScoping());
    EXPECT_FALSE(camera->IsScopeActivated());
    EXPECT_EQ(LastSound(), "sounds/weapon_change.wav");
    Tap("Alpha1");
    EXPECT_EQ(player->CurrentWeaponBehaviour(), rifle);
    EXPECT_FALSE(player->IsScoping());

    Replay("F 1 mouse up 1\nF 3 mouse down 1\n");
    Steps(5);
    EXPECT_TRUE(player->IsScoping());
    Replay("F 1 mouse up 1\n");
    Steps(3);
    EXPECT_FALSE(player->IsScoping());
    EXPECT_EQ(LastSound(), "sounds/zoom_out.wav");
}

TEST_F(Weapons, ObserversAreToldInRegistrationOrderAndOneAddedTwiceIsToldTwice) {
    BuildAim();
    ArmRifle();
    Settle();
    std::vector<std::string> log;
    ScopeLog a("a", log, player);
    ScopeLog b("b", log, player);
    player->AddScopeNotifier(&a);
    player->AddScopeNotifier(&b);
    player->AddScopeNotifier(&a);

    Replay("F 1 mouse down 1\nF 10 mouse up 1\n");
    Steps(12);
    const std::vector<std::string> expected{"a on scoping", "b on scoping", "a on scoping",
                                            "a off closed", "b off closed", "a off closed"};
    EXPECT_EQ(log, expected);
}

// Closing the scope comes first: when the observers hear of it no grenade exists and
// "StandGrenade" is not set yet.
TEST_F(Weapons, GrenadeTakeOutWithTheScopeOpenClosesItFirst) {
    BuildAim();
    ArmRifle();
    Settle();
    std::vector<std::string> log;
    struct Probe : Harnvik::IScopeNotifier {
        std::function<void()> closed;
        void ScopeActive() override {}
        void ScopeDisactivate() override { closed(); }
    } probe;
    probe.closed = [&] {
        log.push_back(std::string("closed; trigger ") +
                      (animator->GetTrigger("StandGrenade") ? "set" : "clear") + "; grenades " +
                      std::to_string(Grenades().size()));
    };
    player->AddScopeNotifier(&probe);

    Replay("F 1 mouse down 1\n");
    Steps(3);
    ASSERT_TRUE(player->IsScoping());
    Replay("F 1 key down G\n");
    Steps(2);
    EXPECT_EQ(log, std::vector<std::string>{"closed; trigger clear; grenades 0"});
    EXPECT_FALSE(player->IsScoping());
    EXPECT_FALSE(camera->IsScopeActivated());
    EXPECT_TRUE(player->IsThrowingGrenade());
    EXPECT_TRUE(animator->CurrentStateName(1) == "GrenadeTakeOut" ||
                animator->NextStateName(1) == "GrenadeTakeOut");

    const std::vector<Engine::Node*> grenades = Grenades();
    ASSERT_EQ(grenades.size(), 1u);
    Engine::Node* hand = Part("GrenadeHand");
    EXPECT_EQ(hand->Parent(), animator->GetBoneTransform(Engine::HumanBodyBones::LeftHand))
        << "in the left palm";
    EXPECT_EQ(grenades[0]->Parent(), hand);
    EXPECT_LT(Vector3::Distance(grenades[0]->Position(), hand->Position()), 1e-4f);
    EXPECT_TRUE(grenades[0]->GetComponent<Engine::Rigidbody>()->isKinematic);
}

// Held, the grenade rides in the hand and blocks fire, reload and scope; the clip releases it
// along the camera's forward at 2000 N over one 0.02 s step on 2.5 kg = 16 m/s, and ends the
// throw. Each take-out makes a new grenade.
TEST_F(Weapons, HeldGrenadeBlocksTheGunThenTheClipThrowsItAlongTheView) {
    BuildAim();
    ArmRifle();
    Settle();
    Replay(
        "F 1 key down G\nF 5 mouse down 0\nF 8 key down R\nF 9 key up R\nF 12 mouse down 1\nF 40 key up G\n");
    Steps(39);
    ASSERT_EQ(Grenades().size(), 1u);
    Engine::Node* grenade = Grenades()[0];
    EXPECT_EQ(grenade->Parent(), Part("GrenadeHand"));
    EXPECT_EQ(rifle->BulletsInMag(), 30) << "no fire with a grenade in hand";
    EXPECT_FALSE(player->IsReloading());
    EXPECT_FALSE(player->IsScoping());

    int frames = 0;
    while (grenade->Parent() && frames < 120) {
        Steps(1);
        ++frames;
    }
    ASSERT_EQ(grenade->Parent(), nullptr) << "released by the throw clip";
    auto* body = grenade->GetComponent<Engine::Rigidbody>();
    EXPECT_FALSE(body->isKinematic);
    Steps(2);
    const Vector3 forward = cameraNode->Forward();
    const Vector3 v = body->Velocity();
    EXPECT_NEAR(Vector3::Dot(v - Vector3{0.0f, v.y, 0.0f}, Vector3{forward.x, 0.0f, forward.z}.Normalized()),
                16.0f, 0.3f);

    Steps(60);
    EXPECT_FALSE(player->IsThrowingGrenade());
    Replay("F 1 mouse up 0\nF 1 mouse up 1\nF 2 key down G\n");
    Steps(3);
    EXPECT_TRUE(player->IsThrowingGrenade());
    EXPECT_EQ(Grenades().size(), 2u);
}

// A grenade gone from the hand (its fuse ran out) leaves the release with nothing to throw.
TEST_F(Weapons, GrenadeGoneBeforeItsReleaseIsNotThrown) {
    BuildAim();
    ArmRifle();
    Settle();
    Replay("F 1 key down G\nF 20 key up G\n");
    Steps(10);
    ASSERT_EQ(Grenades().size(), 1u);
    world.Destroy(Grenades()[0]);
    Steps(120);
    EXPECT_TRUE(Grenades().empty());
    EXPECT_FALSE(player->IsThrowingGrenade());
}

struct AimCase {
    const char* name;
    const char* tag;  // nullptr: nothing under the crosshair
    bool enemy;
};
void PrintTo(const AimCase& c, std::ostream* os) { *os << c.name; }

class Crosshair : public AimYard, public ::testing::WithParamInterface<AimCase> {};

TEST_P(Crosshair, ShowsTheEnemyImageOverAnythingTaggedEnemy) {
    BuildAim();
    Settle();
    if (GetParam().tag) {
        target->SetTag(GetParam().tag);
    } else {
        target->SetActive(false);
    }
    Steps(2);
    EXPECT_EQ(enemy->Enabled(), GetParam().enemy);
    EXPECT_EQ(peaceful->Enabled(), !GetParam().enemy);
}

INSTANTIATE_TEST_SUITE_P(Weapons, Crosshair,
                         ::testing::Values(AimCase{"Nothing", nullptr, false},
                                           AimCase{"Metal", "Metal", false}, AimCase{"Enemy", "Enemy", true},
                                           AimCase{"DamageZone", "EnemyDamagable", true},
                                           AimCase{"EnemyBase", "EnemyBase", true}),
                         [](const ::testing::TestParamInfo<AimCase>& c) {
                             return std::string(c.param.name);
                         });

TEST_F(Weapons, CrosshairHidesWhileRunningOrHoldingAGrenadeAndFreezesAtDeath) {
    BuildAim();
    ArmRifle();
    Settle();
    target->SetTag("EnemyDamagable");
    Replay("F 1 key down W\nF 1 key down LeftShift\n");
    Steps(20);
    ASSERT_TRUE(player->IsRunning());
    EXPECT_FALSE(enemy->Enabled());
    EXPECT_FALSE(peaceful->Enabled());

    Replay("F 1 key up W\nF 1 key up LeftShift\n");
    Steps(30);
    EXPECT_TRUE(enemy->Enabled());
    // The rifle's sight keeps the crosshair (once the camera is in it: on the way it passes the
    // player's own capsule, which this yard's aiming ray does not leave out).
    Replay("F 1 mouse down 1\n");
    Steps(30);
    ASSERT_TRUE(player->IsScoping());
    EXPECT_TRUE(enemy->Enabled());
    Replay("F 1 mouse up 1\nF 3 key down G\n");
    Steps(5);
    ASSERT_TRUE(player->IsThrowingGrenade());
    EXPECT_FALSE(enemy->Enabled());
    EXPECT_FALSE(peaceful->Enabled());
    Replay("F 1 key up G\n");
    Steps(90);
    ASSERT_FALSE(player->IsThrowingGrenade());
    EXPECT_TRUE(enemy->Enabled());

    player->Die();
    target->SetActive(false);
    Steps(3);
    EXPECT_TRUE(enemy->Enabled()) << "the images keep their last state";
    EXPECT_FALSE(peaceful->Enabled());
}

}  // namespace
}  // namespace HarnvikTest
