// The shot kick on the yard's camera rig: the random change of the wanted view, the roll to one
// side and its return, through the camera's Recoil and through shots fired with the mouse.
#include <gtest/gtest.h>

#include "game/camera/Recoil.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "tests/game/player/PlayerYardFixture.h"

using Engine::Mathf;
using Engine::Random;
using Engine::Vector3;

namespace HarnvikTest {
namespace {

using Kick = PlayerYard;

float Roll(const Engine::Node& node) { return Mathf::DeltaAngle(0.0f, node.LocalEulerAngles().z); }

// The draws come from the engine's generator in a fixed order (up, sideways, side of the roll),
// so a seed decides the kick. Every seed here gives its own kick; both roll sides occur.
TEST_F(Kick, DrawsUpThenSidewaysThenTheRollSideFromTheEngineGenerator) {
    Build();
    Settle();
    int negative = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Random::InitState(seed);
        const float up = Random::Range(0.1f, 0.3f);
        const float side = Random::Range(-0.1f, 0.1f);
        const bool rollsNegative = Random::Range(0, 10) < 6;
        negative += rollsNegative ? 1 : 0;

        const float pitch = camera->NewY();
        const float yaw = camera->NewX();
        Random::InitState(seed);
        camera->Recoil(0.1f, 0.3f, 0.1f, 3.0f);
        EXPECT_FLOAT_EQ(camera->NewY(), pitch - up) << "seed " << seed;
        EXPECT_FLOAT_EQ(camera->NewX(), yaw + side) << "seed " << seed;
        // The return's first step runs at once: 1/60 s x 3 of the way back.
        EXPECT_NEAR(Roll(*cameraNode), rollsNegative ? -2.85f : 2.85f, 0.01f) << "seed " << seed;
        Steps(180);
        ASSERT_EQ(Roll(*cameraNode), 0.0f);
    }
    EXPECT_GT(negative, 0);
    EXPECT_LT(negative, 12);
}

TEST_F(Kick, SixKicksInTenRollToTheNegativeSide) {
    Build();
    Settle();
    Random::InitState(1234);
    int negative = 0;
    for (int i = 0; i < 2000; ++i) {
        camera->Recoil(0.1f, 0.3f, 0.1f, 3.0f);
        if (Roll(*cameraNode) < 0.0f) ++negative;
    }
    EXPECT_NEAR(negative / 2000.0, 0.6, 0.04);
}

// The roll eases back at 3 per second (a twentieth of the rest of the way per 60 Hz frame),
// about the designer's rest roll, then lands on it exactly; the camera's pitch and yaw stay.
TEST_F(Kick, RollEasesBackToTheRestRollAndStopsOnIt) {
    Build();
    Settle();
    auto* recoil = rig->GetComponent<Harnvik::Recoil>();
    ASSERT_NE(recoil, nullptr) << "the camera gives its rig a Recoil";
    SetField(*recoil, "_cameraLocalRotationZ", 5.0f);
    cameraNode->SetLocalEulerAngles({4.0f, -6.0f, 5.0f});
    Random::InitState(3);
    camera->Recoil(0.1f, 0.3f, 0.1f, 3.0f);
    float deviation = Mathf::Abs(Mathf::DeltaAngle(5.0f, cameraNode->LocalEulerAngles().z));
    ASSERT_NEAR(deviation, 2.85f, 0.01f);
    for (int frame = 0; frame < 30; ++frame) {
        Steps(1);
        const float next = Mathf::Abs(Mathf::DeltaAngle(5.0f, cameraNode->LocalEulerAngles().z));
        EXPECT_NEAR(next / deviation, 0.95f, 0.002f) << "frame " << frame;
        deviation = next;
    }
    Steps(200);
    const Vector3 euler = cameraNode->LocalEulerAngles();
    EXPECT_NEAR(euler.z, 5.0f, 1e-4f);
    EXPECT_NEAR(euler.x, 4.0f, 1e-3f);
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, euler.y), -6.0f, 1e-3f);
}

// Held fire with the rifle's defaults (0.1 to 0.3 up, up to 0.1 sideways, roll 3): each shot
// moves the wanted view by that much; the overlapping returns all end on the rest roll.
TEST_F(Kick, EveryShotOfHeldFireKicksAndTheRollsAllReturn) {
    Build();
    ArmRifle();
    Settle();
    Replay("F 1 mouse down 0\nF 60 mouse up 0\n");
    int shots = 0;
    int mag = rifle->BulletsInMag();
    for (int frame = 0; frame < 60; ++frame) {
        const float pitch = camera->NewY();
        const float yaw = camera->NewX();
        Steps(1);
        if (rifle->BulletsInMag() == mag) {
            EXPECT_EQ(camera->NewY(), pitch) << "no shot, no kick";
            continue;
        }
        mag = rifle->BulletsInMag();
        ++shots;
        EXPECT_GE(pitch - camera->NewY(), 0.1f - 1e-5f);
        EXPECT_LE(pitch - camera->NewY(), 0.3f + 1e-5f);
        EXPECT_LE(Mathf::Abs(camera->NewX() - yaw), 0.1f + 1e-5f);
        // 3 degrees, less what this frame's returns (one per shot still easing) took back.
        EXPECT_GT(Mathf::Abs(Roll(*cameraNode)), 1.5f);
    }
    EXPECT_GE(shots, 6);
    Steps(240);
    EXPECT_EQ(Roll(*cameraNode), 0.0f);
    EXPECT_LT(Mathf::DeltaAngle(0.0f, pivot->EulerAngles().x), -0.5f) << "the view swung up";
}

// The pitch limit holds the kicked view in the next late frame tick, not in the kick itself.
TEST_F(Kick, KickPastTheUpperLimitIsCutOffInTheNextLateTick) {
    Build();
    Settle();
    Replay("F 1 mouse move 0 500\n");
    Steps(5);
    ASSERT_FLOAT_EQ(camera->NewY(), -30.0f);
    camera->Recoil(0.3f, 0.3f, 0.0f, 3.0f);
    EXPECT_FLOAT_EQ(camera->NewY(), -30.3f);
    Steps(1);
    EXPECT_FLOAT_EQ(camera->NewY(), -30.0f);
}

}  // namespace
}  // namespace HarnvikTest
