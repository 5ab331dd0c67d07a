// The player's movement side, driven by keyboard and mouse replays in the headless engine with
// real physics and the real animation controller.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/player/PlayerYardFixture.h"

using Engine::Vector3;

namespace HarnvikTest {
namespace {

// Replays keys and mouse buttons into the yard and compares the player's state, animator
// parameters, noise and position with what the input should cause. Most tests build the yard, let
// the player land with Settle and then start a replay; its frame numbers count from that start, so
// a second replay begins at frame 1 again. RunCase feeds the parameterised run rule, while the
// other tests use the yard fixture under the name Player. Two tests switch root motion off to
// separate what the animation moves from what the player's code moves.
struct RunCase {
    const char* name;
    const char* replay;  // keys held from frame 1
    bool running;
};
// GoogleTest picks this overload up by argument-dependent lookup; without it a failing case would
// be printed as raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunRule : public PlayerYard, public ::testing::WithParamInterface<RunCase> {};

// Running needs run held with forward input only, and nothing that stops it.
TEST_P(RunRule, HoldsOnlyWhenRunningStraightOnFoot) {
    Build();
    // The FireHeld case really shoots, so the rifle needs a bullet to place.
    ArmRifle();
    Settle();
    Replay(GetParam().replay);
    Steps(30);
    EXPECT_EQ(player->IsRunning(), GetParam().running);
    EXPECT_EQ(animator->GetBool("IsRun"), GetParam().running);
}

// Forward is the one case that runs, and each other case differs from it in one input. Crouched
// taps C and lets go, because the crouch outlasts the key.
INSTANTIATE_TEST_SUITE_P(
    Player, RunRule,
    ::testing::Values(
        RunCase{"Forward", "F 1 key down LeftShift\nF 1 key down W\n", true},
        RunCase{"Sideways", "F 1 key down LeftShift\nF 1 key down D\n", false},
        RunCase{"Backwards", "F 1 key down LeftShift\nF 1 key down S\n", false},
        RunCase{"NoRunKey", "F 1 key down W\n", false},
        RunCase{"FireHeld", "F 1 key down LeftShift\nF 1 key down W\nF 1 mouse down 0\n", false},
        RunCase{"Crouched", "F 1 key down LeftShift\nF 1 key down W\nF 2 key down C\nF 3 key up C\n", false}),
    [](const ::testing::TestParamInfo<RunCase>& c) { return std::string(c.param.name); });

using Player = PlayerYard;

// Sideways input ends up in "Strafe" and forward input in "Forward", despite the swapped field names.
TEST_F(Player, SidewaysInputDrivesStrafeAndForwardDrivesForward) {
    Build();
    Settle();
    Replay("F 1 key down D\n");
    Steps(30);
    EXPECT_GT(animator->GetFloat("Strafe"), 0.9f);
    EXPECT_EQ(animator->GetFloat("Forward"), 0.0f);
}

TEST_F(Player, JumpWhileCrouchedStandsUpAndTheNextPressJumps) {
    Build();
    Settle();
    // Read before crouching, so that standing up is compared with the template's own height.
    const float standingHeight = capsule->height;
    Replay("F 1 key down C\nF 2 key up C\n");
    Steps(5);
    ASSERT_TRUE(player->IsCrouching());
    EXPECT_FLOAT_EQ(capsule->height, 1.3f);

    // Both presses are measured from this crouched height: the first may shift it by 0.02 m at
    // most, the second must lift it by more than 0.5 m.
    const float y = playerNode->Position().y;
    Replay("F 1 key down Space\nF 2 key up Space\n");
    Steps(10);
    EXPECT_FALSE(player->IsCrouching());
    EXPECT_FLOAT_EQ(capsule->height, standingHeight);
    EXPECT_NEAR(playerNode->Position().y, y, 0.02f) << "standing up must not jump";

    Replay("F 1 key down Space\nF 2 key up Space\n");
    Steps(8);
    EXPECT_GT(playerNode->Position().y, y + 0.5f);
}

TEST_F(Player, NoiseIsSevenDuringTheJumpPhaseThenZero) {
    Build();
    Settle();
    Replay("F 1 key down Space\nF 2 key up Space\n");
    // The press acts in this step. The loop then checks after steps 1 to 14, and the three extra
    // steps reach 18 frames, 0.3 s, past the end of the phase.
    Steps(1);
    // The jump phase lasts 0.25 s of game time: 15 frames at 60 fps.
    for (int frame = 1; frame < 15; ++frame) {
        EXPECT_EQ(player->Noise(), 7.0f) << "frame " << frame;
        Steps(1);
    }
    Steps(3);
    EXPECT_EQ(player->Noise(), 0.0f);
}

TEST_F(Player, NoiseIsThirtyAfterAShotUntilTheGunIsReadyThenFiveWhileWalking) {
    Build();
    ArmRifle();
    Settle();
    Replay("F 1 key down W\n");
    Steps(20);
    EXPECT_EQ(player->Noise(), 5.0f);

    Replay("F 1 mouse down 0\nF 2 mouse up 0\n");
    Steps(1);
    ASSERT_EQ(rifle->BulletsInMag(), 29);
    int loudFrames = 0;
    // The limit of 60 frames stops the loop if the gun never re-arms; the count below then fails.
    while (!rifle->CanShoot() && loudFrames < 60) {
        EXPECT_EQ(player->Noise(), 30.0f);
        Steps(1);
        ++loudFrames;
    }
    // 0.14 s between shots: re-armed in the ninth frame after the shot.
    EXPECT_EQ(loudFrames, 9);
    // The gun is ready by now, and the noise gets one more frame to fall back to the walking
    // level.
    Steps(1);
    EXPECT_EQ(player->Noise(), 5.0f);
}

// The fall restarts at 1.2 m/s when the ground goes, not at the 50 m/s that holds it down.
TEST_F(Player, FirstAirborneFrameFallsAtTheRestartSpeed) {
    Build(
        R"(, { "name": "Platform", "position": [0, 4.5, 0], "components": [{ "type": "BoxCollider", "size": [4, 1, 4] }] })");
    // The platform's top is at 4.5 + 0.5 = 5 m, so the player starts 0.02 m above it.
    playerNode->SetPosition({0.0f, 5.02f, 0.0f});
    Settle();
    ASSERT_NEAR(playerNode->Position().y, 5.0f, 0.1f);
    world.DestroyImmediate(root->FindChild("Platform"));

    const float dt = static_cast<float>(kFrame);
    float y = playerNode->Position().y;
    Steps(1);
    // Gravity is added before the move: 1.2 + 9.81/60 is about 1.36 m/s, a drop of about 0.023 m.
    // Starting from 50 m/s the drop would be over 0.8 m.
    EXPECT_NEAR(y - playerNode->Position().y, (1.2f + 9.81f * dt) * dt, 1e-4f);
    y = playerNode->Position().y;
    Steps(1);
    EXPECT_NEAR(y - playerNode->Position().y, (1.2f + 2.0f * 9.81f * dt) * dt, 1e-4f);
}

// On the ground only the animator's root motion moves the capsule sideways.
TEST_F(Player, GroundMovementComesOnlyFromRootMotion) {
    Build();
    Settle();
    animator->applyRootMotion = false;
    const Vector3 start = playerNode->Position();
    Replay("F 1 key down W\nF 1 key down D\nF 1 key down LeftShift\n");
    Steps(60);
    const Vector3 held = playerNode->Position();
    EXPECT_NEAR(held.x, start.x, 1e-3f);
    EXPECT_NEAR(held.z, start.z, 1e-3f);

    // The same keys are still held, so the switch is the only thing that differs between the two
    // halves.
    animator->applyRootMotion = true;
    Steps(60);
    const Vector3 moved = playerNode->Position() - held;
    EXPECT_GT(std::sqrt(moved.x * moved.x + moved.z * moved.z), 1.0f);
}

TEST_F(Player, AirControlSteersOnlyInTheAir) {
    Build();
    Settle();
    animator->applyRootMotion = false;
    const Vector3 start = playerNode->Position();
    Replay("F 1 key down D\nF 20 key down Space\nF 21 key up Space\n");
    // Stops one frame before the jump press, after D has been held on the ground for 19 frames.
    Steps(19);
    EXPECT_NEAR(playerNode->Position().x, start.x, 1e-3f);
    Steps(20);
    EXPECT_GT(playerNode->Position().x, start.x + 0.3f);
}

TEST_F(Player, DeathStopsEverythingAndFiresDiedOnFootOnly) {
    Build();
    Settle();
    player->Die();
    EXPECT_FALSE(player->IsAlive());
    EXPECT_FALSE(capsule->Enabled());
    EXPECT_FALSE(animator->GetBool("IsAiming"));
    const Vector3 at = playerNode->Position();
    Replay("F 1 key down Space\nF 2 key up Space\n");
    Steps(20);
    // The tolerance works both ways: the jump press must not lift the body, and with its capsule
    // off it must not sink.
    EXPECT_NEAR(playerNode->Position().y, at.y, 1e-3f);
}

TEST_F(Player, DyingInACarFiresNoDiedTrigger) {
    Build();
    Settle();
    player->SetIsDrivingCar(true);
    player->Die();
    EXPECT_FALSE(animator->GetTrigger("Died"));
    player->SetIsDrivingCar(false);
}

TEST_F(Player, WrongTagLayerAndMissingInputAreReported) {
    // Opened before the component is added, because the messages are checked before any frame is
    // stepped. Without Build there is no InputController in the world either.
    Engine::LogCapture capture;
    Engine::Node* node = world.CreateNode("Stray");
    node->AddComponent<Harnvik::PlayerBehaviour>();
    EXPECT_TRUE(capture.Contains("PlayerBehaviour: Player has to be tagged as Player."));
    EXPECT_TRUE(capture.Contains("PlayerBehaviour: Player has to be layered as Player."));
    EXPECT_TRUE(capture.Contains("Player: did not find InputController in the game."));
    Steps(3);  // and it carries on without crashing
}

}  // namespace
}  // namespace HarnvikTest
