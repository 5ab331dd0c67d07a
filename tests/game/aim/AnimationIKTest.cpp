// The player's upper body: when it aims, the spine turned at the aim point after the pose, the
// left hand on the gun in the IK pass, and what death writes. Keyboard replays in the yard with
// the real animation controller and rig.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/animation/HumanBones.h"
#include "platform/animation/SoldierRig.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "tests/game/aim/AimFixture.h"

using Engine::AvatarIKGoal;
using Engine::Quaternion;
using Engine::Vector3;

namespace HarnvikTest {
namespace {

using Body = AimYard;

struct RunAimCase {
    const char* name;
    int framesHeld;  // the forward axis climbs 3 per second: 6 frames give 0.3, 30 give 1
    bool aiming;
};
void PrintTo(const RunAimCase& c, std::ostream* os) { *os << c.name; }

class RunningAim : public AimYard, public ::testing::WithParamInterface<RunAimCase> {};

// Running forward at 0.5 or more lowers the gun; a slower run still aims.
TEST_P(RunningAim, OnlyAFastForwardRunLowersTheGun) {
    BuildAim();
    Settle();
    Replay("F 1 key down LeftShift\nF 1 key down W\n");
    Steps(GetParam().framesHeld);
    ASSERT_TRUE(player->IsRunning());
    EXPECT_EQ(player->IsAiming(), GetParam().aiming);
    EXPECT_EQ(animator->GetBool("IsAiming"), GetParam().aiming);
}

INSTANTIATE_TEST_SUITE_P(Body, RunningAim,
                         ::testing::Values(RunAimCase{"Slow", 6, true}, RunAimCase{"Full", 40, false}),
                         [](const ::testing::TestParamInfo<RunAimCase>& c) {
                             return std::string(c.param.name);
                         });

TEST_F(Body, CrouchingAimsAgainAfterAFullRun) {
    BuildAim();
    Settle();
    Replay("F 1 key down LeftShift\nF 1 key down W\n");
    Steps(40);
    ASSERT_FALSE(animator->GetBool("IsAiming"));
    Replay("F 1 key down C\nF 2 key up C\n");
    Steps(3);
    EXPECT_TRUE(player->IsCrouching());
    EXPECT_FALSE(player->IsRunning());
    EXPECT_TRUE(player->IsAiming());
    EXPECT_TRUE(animator->GetBool("IsAiming"));
}

// The designer renamed the aiming parameter; death still clears "IsAiming" by that name and
// leaves the renamed one alone.
TEST_F(Body, DeathWritesTheLiteralIsAiming) {
    BuildAim();
    SetRecordField(*player, "_animationsParameters", "_aimingBool", std::string("IsRun"));
    Settle();
    ASSERT_TRUE(animator->GetBool("IsRun")) << "the aiming rule writes the renamed parameter";
    animator->SetBool("IsAiming", true);
    player->Die();
    EXPECT_FALSE(animator->GetBool("IsAiming"));
    EXPECT_TRUE(animator->GetBool("IsRun"));
    EXPECT_FALSE(player->IsAiming());
}

/// How far the left hand is from the grip of `gun` (metres) and how far its rotation is off the
/// grip's (degrees), as drawn: after the frame's pose, IK and late turns.
struct GripError {
    float distance;
    float degrees;
};
GripError LeftHandOff(const Engine::Animator& animator, const Harnvik::PlayerWeapon& gun) {
    const Engine::Node* hand = animator.GetBoneTransform(Engine::HumanBodyBones::LeftHand);
    const Engine::Node* grip = gun.LeftHandIk();
    if (!hand || !grip) return {1e9f, 180.0f};
    return {Vector3::Distance(hand->Position(), grip->Position()),
            Quaternion::Angle(hand->Rotation(), grip->Rotation())};
}

struct PoseCase {
    const char* name;
    const char* replay;  // from the settled yard; the gun change (if any) comes first
    bool crouched;
    bool running;
};
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

class GunInTheHands : public AimYard, public ::testing::WithParamInterface<std::tuple<PoseCase, bool>> {};

// In every pose the gun rides on the right hand's weapon socket and the left hand holds its
// grip: standing, walking, strafing, running (the arms lowered), crouched and crouch-walking.
TEST_P(GunInTheHands, RidesTheRightHandWithTheLeftHandOnItsGrip) {
    const auto& [pose, pistolInHand] = GetParam();
    BuildAim();
    ArmRifle();
    Settle();
    if (pistolInHand) Tap("Alpha2");
    Harnvik::PlayerWeapon* gun = pistolInHand ? pistol : rifle;
    ASSERT_EQ(player->CurrentWeaponBehaviour(), gun);
    Replay(pose.replay);
    Steps(60);
    ASSERT_EQ(player->IsCrouching(), pose.crouched);
    ASSERT_EQ(player->IsRunning(), pose.running);

    const auto* soldier = playerNode->GetComponent<Engine::SoldierRig>();
    ASSERT_TRUE(soldier && soldier->WeaponSocket());
    EXPECT_EQ(gun->GetNode().Parent(), soldier->WeaponSocket());
    EXPECT_LT(Vector3::Distance(gun->GetNode().Position(), soldier->WeaponSocket()->Position()), 1e-4f);
    EXPECT_LT(Quaternion::Angle(gun->GetNode().Rotation(), soldier->WeaponSocket()->Rotation()), 0.01f);
    const GripError off = LeftHandOff(*animator, *gun);
    EXPECT_LT(off.distance, 0.02f) << "the left hand is on the grip";
    EXPECT_LT(off.degrees, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Body, GunInTheHands,
    ::testing::Combine(
        ::testing::Values(
            PoseCase{"Standing", "", false, false}, PoseCase{"Walking", "F 1 key down W\n", false, false},
            PoseCase{"Strafing", "F 1 key down D\n", false, false},
            PoseCase{"Running", "F 1 key down LeftShift\nF 1 key down W\n", false, true},
            PoseCase{"Crouched", "F 1 key down C\nF 2 key up C\n", true, false},
            PoseCase{"CrouchWalking", "F 1 key down C\nF 2 key up C\nF 3 key down W\n", true, false}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<PoseCase, bool>>& c) {
        return std::string(std::get<0>(c.param).name) + (std::get<1>(c.param) ? "Pistol" : "Rifle");
    });

// Crouching wins over the reload for aiming, yet the clip has the left hand for the reload;
// afterwards the hand grips the gun in hand again, also after a gun change.
TEST_F(Body, LeftHandGripsTheGunExceptDuringAReload) {
    BuildAim();
    ArmRifle();
    Settle();
    EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 1.0f);
    EXPECT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::LeftHand), 1.0f);
    EXPECT_LT(LeftHandOff(*animator, *rifle).distance, 0.02f) << "the hand is on the grip";

    Replay("F 1 mouse down 0\nF 2 mouse up 0\nF 4 key down C\nF 5 key up C\nF 8 key down R\nF 9 key up R\n");
    Steps(12);
    ASSERT_TRUE(player->IsReloading());
    ASSERT_TRUE(player->IsCrouching());
    EXPECT_TRUE(player->IsAiming());
    EXPECT_TRUE(animator->GetBool("IsAiming"));
    EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.0f);
    EXPECT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::LeftHand), 0.0f);

    Steps(150);
    ASSERT_FALSE(player->IsReloading());
    EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 1.0f);
    EXPECT_LT(LeftHandOff(*animator, *rifle).distance, 0.02f);
    Tap("Alpha2");
    EXPECT_LT(LeftHandOff(*animator, *pistol).distance, 0.02f);
}

TEST_F(Body, HandlingAGrenadeFreesTheLeftHand) {
    BuildAim();
    ArmRifle();
    Settle();
    Replay("F 1 key down G\n");
    Steps(3);
    ASSERT_TRUE(player->IsThrowingGrenade());
    EXPECT_FALSE(player->IsAiming());
    EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.0f);
    EXPECT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::LeftHand), 0.0f);
}

/// Bearing of a direction seen from above, degrees (0 along +z, positive to the right).
float Bearing(Vector3 v) { return Engine::Mathf::Atan2(v.x, v.z) * Engine::Mathf::Rad2Deg; }

// After the pose, the spine's forward points at the aim point and then takes the designer's
// extra turn: the scoped one while the scope is open. Dead, the spine is left to the clip.
TEST_F(Body, SpineTurnsToTheAimPointWithTheDesignersExtraTurn) {
    BuildAim();
    ArmRifle();
    SetRecordField(*player, "_ikSettings", "_spineRotation", Vector3{0.0f, 10.0f, 0.0f});
    SetRecordField(*player, "_ikSettings", "_spineRotationAiming", Vector3{0.0f, -10.0f, 0.0f});
    Settle();
    Engine::Node* spine = animator->GetBoneTransform(Engine::HumanBodyBones::Spine);
    ASSERT_NE(spine, nullptr);
    ASSERT_EQ(player->IKSettings().Spine(), spine) << "the rig's spine bone stands in for an unset spine";
    Engine::Node* lookAt = player->IKSettings().LookAt();
    ASSERT_EQ(lookAt, cameraNode->FindChild("LookAt"));
    lookAt->SetPosition(spine->Position() + Vector3{10.0f, 0.0f, 10.0f});  // 45 degrees right

    Steps(1);
    EXPECT_NEAR(Bearing(spine->Forward()), 55.0f, 0.5f);
    Replay("F 1 mouse down 1\n");
    Steps(3);
    ASSERT_TRUE(player->IsScoping());
    lookAt->SetPosition(spine->Position() + Vector3{10.0f, 0.0f, 10.0f});
    Steps(1);
    EXPECT_NEAR(Bearing(spine->Forward()), 35.0f, 0.5f);

    player->Die();
    Steps(2);
    EXPECT_GT(Engine::Mathf::Abs(Engine::Mathf::DeltaAngle(Bearing(spine->Forward()), 45.0f)), 20.0f);
}

}  // namespace
}  // namespace HarnvikTest
