/*
 * Runs the game's own player and enemy controllers on a soldier and checks what gameplay relies
 * on: parameter names and types, animation events, root motion speeds, planted feet, and the
 * states that input leads to. The tests set parameters on the Animator, step the world by a
 * stretch of time, then read the state names, velocity, bones or the event log. Layer 0 holds the
 * whole-body states such as Jump and Sit, and layer 1 the arm states such as Aim and Reload. The
 * waits between steps are tuned to the lengths of the clips and transitions, so a change to the
 * content can call for new times here.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/animation/SoldierFixture.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

/// Answers every event the player's clips raise, in order.
class PlayerEvents : public Component {
public:
    std::vector<std::string> log;
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(log.begin(), log.end(), name));
    }

    void StartJumping() { log.emplace_back("StartJumping"); }
    void FinishedJumping() { log.emplace_back("FinishedJumping"); }
    void LandSound() { log.emplace_back("LandSound"); }
    void FinishedReloading() { log.emplace_back("FinishedReloading"); }
    void GrenadeStartFlying() { log.emplace_back("GrenadeStartFlying"); }
    void GrenadeThrown() { log.emplace_back("GrenadeThrown"); }
    void PlayFootstepSound() { log.emplace_back("PlayFootstepSound"); }
    // The names must equal the function names in the controller's events, since events are matched
    // to methods by name.
    static void Reflect(TypeBuilder<PlayerEvents>& t) {
        t.Method("StartJumping", &PlayerEvents::StartJumping)
            .Method("FinishedJumping", &PlayerEvents::FinishedJumping)
            .Method("LandSound", &PlayerEvents::LandSound)
            .Method("FinishedReloading", &PlayerEvents::FinishedReloading)
            .Method("GrenadeStartFlying", &PlayerEvents::GrenadeStartFlying)
            .Method("GrenadeThrown", &PlayerEvents::GrenadeThrown)
            .Method("PlayFootstepSound", &PlayerEvents::PlayFootstepSound);
    }
};

class SoldierControllers : public SoldierFixture {
protected:
    // The component type is registered here, before Player() adds one to a soldier.
    SoldierControllers() { Registry::Register<PlayerEvents>("PlayerEvents"); }

    // Points `events` at the new soldier's log, so it has to run before a test reads `events`.
    Animator* Player() {
        Animator* a = Soldier(Content("animation/player.json"));
        events = a->GetNode().AddComponent<PlayerEvents>();
        return a;
    }
    // Rounds to whole frames at 60 per second, so 2.8 s is 168 frames. Cutting off the fraction
    // instead could lose a frame when the float product falls just below a whole number.
    void Seconds(float s) { Step(static_cast<int>(std::lround(s * 60.0f))); }

    PlayerEvents* events = nullptr;
};

TEST_F(SoldierControllers, OfferTheParametersAndEventsGameplayUses) {
    const auto player = Content("animation/player.json");
    const auto enemy = Content("animation/enemy.json");
    ASSERT_TRUE(player && enemy);
    using T = AnimatorParameterType;
    const std::map<std::string, T> playerParams = {
        {"Forward", T::Float},        {"Strafe", T::Float},   {"IsRun", T::Bool},
        {"IsAiming", T::Bool},        {"Reload", T::Trigger}, {"IsJumping", T::Bool},
        {"IsGrounded", T::Bool},      {"IsCrouch", T::Bool},  {"StandGrenade", T::Trigger},
        {"ThrowGrenade", T::Trigger}, {"InCar", T::Bool},     {"Died", T::Trigger}};
    const std::map<std::string, T> enemyParams = {
        {"Forward", T::Float}, {"Strafe", T::Float}, {"Die", T::Trigger}};
    for (const auto& [controller, expected] :
         {std::pair{player, playerParams}, std::pair{enemy, enemyParams}}) {
        SCOPED_TRACE(controller->Path());
        // With the sizes equal and every name looked up below, a missing parameter fails as well
        // as an extra one.
        ASSERT_EQ(controller->parameters.size(), expected.size());
        for (const AnimatorParameter& p : controller->parameters) {
            ASSERT_TRUE(expected.count(p.name)) << p.name;
            EXPECT_EQ(p.type, expected.at(p.name)) << p.name;
        }
    }
    // Events are gathered from every layer and state into a set, so one raised by several clips
    // counts once. The comparison is exact: a new event in the content has to be added here and to
    // PlayerEvents.
    std::set<std::string> raised;
    for (const AnimatorLayer& layer : player->layers)
        for (const AnimatorState& state : layer.states)
            for (const AnimationEventDef& e : state.events) raised.insert(e.function);
    EXPECT_EQ(raised,
              (std::set<std::string>{"StartJumping", "FinishedJumping", "LandSound", "FinishedReloading",
                                     "GrenadeStartFlying", "GrenadeThrown", "PlayFootstepSound"}));
}

TEST_F(SoldierControllers, RootMotionSpeedsMatchWalkingAndRunning) {
    struct Case {
        const char* controller;
        float forward, strafe;
        bool run;
        float speed;
    };
    // The enemy controller has no IsRun parameter, so Forward alone sets its pace: 0.5 walks at
    // 1.5 m/s and 1.0 runs at 4.0 m/s.
    const std::vector<Case> cases = {
        {"animation/player.json", 1.0f, 0.0f, false, 1.5f},
        {"animation/player.json", 1.0f, 0.0f, true, 4.5f},
        {"animation/player.json", 0.0f, -1.0f, false, 1.3f},
        {"animation/player.json", -1.0f, 0.0f, false, 1.2f},
        {"animation/enemy.json", 0.5f, 0.0f, false, 1.5f},
        {"animation/enemy.json", 1.0f, 0.0f, false, 4.0f},
        {"animation/enemy.json", 0.0f, 1.0f, false, 1.6f},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        Animator* a = Soldier(Content(c.controller), {static_cast<float>(i) * 3.0f, 0, 0}, 0.0f, false,
                              "Soldier" + std::to_string(i));
        a->SetFloat("Forward", c.forward);
        a->SetFloat("Strafe", c.strafe);
        // Set only for running cases, which all use the player, because the enemy has no such
        // parameter.
        if (c.run) a->SetBool("IsRun", true);
        // One second lets the blend from standing finish, so the velocity read next is the steady
        // one.
        Seconds(1.0f);
        EXPECT_NEAR(a->Velocity().Magnitude(), c.speed, 0.02f);
        const Vector3 v = a->Velocity();
        // The cross product of the ground velocity and the input direction, which is zero when the
        // two lie on one line. With Forward 1 and Strafe 0 it comes down to the sideways speed
        // v.x.
        EXPECT_NEAR(v.x * c.forward - v.z * c.strafe, 0.0f, 0.02f) << "moves along the input";
    }
}

// Records the left foot for three seconds and splits the track into stances, the runs of frames in
// which the foot is within 1 cm of its lowest height. A planted foot must stay in place in the
// world while root motion carries the body over it, which only works when clip and root speed
// agree.
TEST_F(SoldierControllers, PlantedFeetDoNotSlideWhileTheRootMovesThem) {
    struct Case {
        float forward, strafe;
        bool run, crouch;
    };
    const std::vector<Case> cases = {{1, 0, false, false},        {0, 1, false, false}, {-1, 0, false, false},
                                     {0.7f, -0.7f, false, false}, {1, 0, true, false},  {1, 0, false, true}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        Animator* a = Soldier(Content("animation/player.json"), {static_cast<float>(i) * 4.0f, 0, 0}, 0.0f,
                              false, "Walker" + std::to_string(i));
        a->SetFloat("Forward", c.forward);
        a->SetFloat("Strafe", c.strafe);
        a->SetBool("IsRun", c.run);
        a->SetBool("IsCrouch", c.crouch);
        // The walk has to be fully blended in first, or the change from standing would show up as
        // sliding.
        Seconds(1.0f);
        Node* foot = a->GetBoneTransform(HumanBodyBones::LeftFoot);
        // Over three seconds, the longest stretch the foot stays down and how far it slides then.
        float lowest = 1e9f;
        std::vector<Vector3> track;
        for (int f = 0; f < 180; ++f) {
            Step();
            track.push_back(foot->Position());
            // The ground level is taken from the track itself, so the foot bone's height above the
            // sole does not matter.
            lowest = std::min(lowest, track.back().y);
        }
        float worstSlide = 0.0f;
        int longestStance = 0;
        for (std::size_t f = 0; f < track.size();) {
            if (track[f].y > lowest + 0.01f) {
                ++f;
                continue;
            }
            // g runs to the first frame after the stance that starts at f, and the box around the
            // foot's positions grows on the way.
            std::size_t g = f;
            float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
            while (g < track.size() && track[g].y <= lowest + 0.01f) {
                minX = std::min(minX, track[g].x);
                maxX = std::max(maxX, track[g].x);
                minZ = std::min(minZ, track[g].z);
                maxZ = std::max(maxZ, track[g].z);
                ++g;
            }
            // The slide is the longer side of that box, so drifting away and back counts too, not
            // just the distance from start to end.
            worstSlide = std::max(worstSlide, std::max(maxX - minX, maxZ - minZ));
            longestStance = std::max(longestStance, static_cast<int>(g - f));
            // The search goes on behind this stance. The frame at f was itself on the ground, so g
            // is at least one further and the loop always advances.
            f = g;
        }
        // In frames: 12 are 0.2 s of walking, 4 are about 0.07 s of running. Without this check, a
        // foot that barely touches down would pass the slide limit with nothing measured.
        EXPECT_GE(longestStance, c.run ? 4 : 12) << "the foot should rest on the ground for a while";
        // At 1.5 m/s the root covers 0.3 m in 12 frames, so a foot carried along with the body
        // would be far over this limit.
        EXPECT_LT(worstSlide, 0.03f);
    }
}

TEST_F(SoldierControllers, JumpRaisesItsEventsFromTakeOffToTouchDown) {
    Animator* a = Player();
    a->SetBool("IsJumping", true);
    Seconds(0.1f);
    EXPECT_EQ(a->CurrentStateName(), "Jump");
    EXPECT_EQ(events->log, (std::vector<std::string>{"StartJumping"}));
    // The test plays the part of the player's movement code: it reports leaving the ground shortly
    // after take-off, ends the jump in the air, and reports the ground again later.
    a->SetBool("IsGrounded", false);
    Seconds(0.2f);
    a->SetBool("IsJumping", false);
    Seconds(0.5f);
    EXPECT_EQ(a->CurrentStateName(), "Fall");
    a->SetBool("IsGrounded", true);
    Seconds(0.1f);
    EXPECT_EQ(a->CurrentStateName(), "Land");
    Seconds(0.6f);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    // FinishedJumping is expected twice in one jump, so whatever handles it has to cope with the
    // repeat.
    EXPECT_EQ(events->log,
              (std::vector<std::string>{"StartJumping", "FinishedJumping", "FinishedJumping", "LandSound"}));
}

TEST_F(SoldierControllers, ReloadAndGrenadeRaiseTheirEventsOnceAndReturnToTheRifle) {
    Animator* a = Player();
    // Aim is the state that both the reload and the throw must return to, so aiming stays on for
    // the whole test.
    a->SetBool("IsAiming", true);
    Seconds(0.5f);
    EXPECT_EQ(a->CurrentStateName(1), "Aim");
    a->SetTrigger("Reload");
    Seconds(0.2f);
    EXPECT_EQ(a->CurrentStateName(1), "Reload");
    Seconds(2.5f);
    EXPECT_EQ(a->CurrentStateName(1), "Aim");
    EXPECT_EQ(events->Count("FinishedReloading"), 1);

    // The first trigger leads to GrenadeHold, where the arms wait until ThrowGrenade is set.
    a->SetTrigger("StandGrenade");
    Seconds(1.2f);
    EXPECT_EQ(a->CurrentStateName(1), "GrenadeHold");
    a->SetTrigger("ThrowGrenade");
    Seconds(0.3f);
    EXPECT_EQ(a->CurrentStateName(1), "GrenadeThrow");
    EXPECT_EQ(events->Count("GrenadeStartFlying"), 0) << "released half-way through the throw";
    Seconds(1.2f);
    EXPECT_EQ(a->CurrentStateName(1), "Aim");
    // Only the last two entries are compared, because the log already holds the event from the
    // reload.
    const std::vector<std::string> tail(events->log.end() - 2, events->log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"GrenadeStartFlying", "GrenadeThrown"}));
}

TEST_F(SoldierControllers, WalkingStepsTwicePerCycleAndStandingNever) {
    Animator* a = Player();
    Seconds(2.0f);
    EXPECT_EQ(events->Count("PlayFootstepSound"), 0);
    a->SetFloat("Forward", 1.0f);
    Seconds(0.5f);
    // Cleared after the half second of blending, so only steps of the steady walk are counted.
    events->log.clear();
    Seconds(4.0f);  // a 1 s walk cycle
    // Four cycles of two steps make 8. One more or less is allowed, as the window can open at any
    // point of the cycle.
    EXPECT_NEAR(events->Count("PlayFootstepSound"), 8, 1);
    a->SetBool("IsRun", true);
    Seconds(0.5f);
    events->log.clear();
    Seconds(2.8f);  // a 0.7 s run cycle
    // 2.8 s at 0.7 s a cycle is again four cycles, so 8 steps.
    EXPECT_NEAR(events->Count("PlayFootstepSound"), 8, 1);
}

TEST_F(SoldierControllers, DeathHoldsBothLayersAndDrivingFreesTheArms) {
    Animator* a = Player();
    a->SetBool("InCar", true);
    Seconds(0.5f);
    EXPECT_EQ(a->CurrentStateName(0), "Sit");
    EXPECT_EQ(a->CurrentStateName(1), "Driving");
    a->SetBool("InCar", false);
    Seconds(0.5f);
    EXPECT_EQ(a->CurrentStateName(0), "Idle");
    // IsAiming was never set here, so the arms go to LowReady after the drive and not to Aim.
    EXPECT_EQ(a->CurrentStateName(1), "LowReady");
    a->SetTrigger("Died");
    // Long enough for the fall to finish, since the hip height below is that of the body at rest.
    Seconds(3.0f);
    EXPECT_EQ(a->CurrentStateName(0), "Die");
    EXPECT_EQ(a->CurrentStateName(1), "Dead");
    // Lying on the ground: the hips end up low.
    EXPECT_LT(a->GetBoneTransform(HumanBodyBones::Hips)->Position().y, 0.25f);
}

// Walks one animator through 48 combinations of input without a reset. Each gets only 7 frames, so
// new transitions often start while others are still running, and those mixed poses are the ones
// most likely to go wrong.
TEST_F(SoldierControllers, EveryReachablePoseIsFinite) {
    Animator* a = Player();
    const std::vector<const char*> triggers = {"Reload", "StandGrenade", "ThrowGrenade"};
    for (float forward : {-1.0f, 0.0f, 0.5f, 1.0f})
        for (float strafe : {-1.0f, 0.0f, 1.0f})
            for (int flags = 0; flags < 4; ++flags) {
                a->SetFloat("Forward", forward);
                a->SetFloat("Strafe", strafe);
                a->SetBool("IsRun", (flags & 1) != 0);
                a->SetBool("IsCrouch", (flags & 2) != 0);
                // Bit 0 of flags also drives IsRun, so aiming is tied to it and then flipped by
                // strafing: with strafe 0 both are equal, with strafe -1 or 1 they are opposite.
                // This brings in both pairings without another loop.
                a->SetBool("IsAiming", ((flags + static_cast<int>(strafe)) & 1) != 0);
                // Flags 0 to 3 pick Reload, StandGrenade, ThrowGrenade and Reload again.
                a->SetTrigger(triggers[static_cast<std::size_t>(flags) % triggers.size()]);
                Step(7);
                // One test on the sum is enough, since a NaN or infinite component leaves the sum
                // NaN or infinite.
                for (const Quaternion& q : a->LastPose().rotations)
                    ASSERT_TRUE(std::isfinite(q.x + q.y + q.z + q.w))
                        << forward << " " << strafe << " " << flags;
                const Vector3 h = a->LastPose().hipsOffset;
                ASSERT_TRUE(std::isfinite(h.x + h.y + h.z));
            }
}

}  // namespace
}  // namespace HarnvikTest
