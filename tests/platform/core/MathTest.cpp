/*
 * Pins down the conventions of the math types that other code relies on: which way a positive
 * angle turns, the order in which Euler angles combine, the range they read back in, and where
 * blends and random ranges end. Results are mostly compared within a tolerance, because they pass
 * through float trigonometry. Awkward inputs such as a zero direction, a straight-up view or one
 * huge time step have a defined result, checked next to the ordinary cases.
 */
#include <gtest/gtest.h>

#include "platform/core/Mathf.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Random.h"

using namespace Engine;

namespace {
// Checks the components one by one without stopping, so a failure shows every component that is
// off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, RotationConventions) {
    struct Case {
        Vector3 axis;
        Vector3 input;
        Vector3 expected;
    };
    // +90 about y turns right, about x looks down, about z rolls x onto y.
    const Case cases[] = {
        {Vector3::Up(), Vector3::Forward(), Vector3::Right()},
        {Vector3::Right(), Vector3::Forward(), Vector3::Down()},
        {Vector3::Forward(), Vector3::Right(), Vector3::Up()},
    };
    for (const auto& c : cases) ExpectNear(Quaternion::AngleAxis(90.0f, c.axis) * c.input, c.expected);
}

TEST(Math, EulerComposesRollPitchYawAndReadsBackInRange) {
    const Quaternion q = Quaternion::Euler(30.0f, 45.0f, 10.0f);
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y. Another
    // order would give a different rotation.
    const Quaternion manual = Quaternion::AngleAxis(45.0f, Vector3::Up()) *
                              Quaternion::AngleAxis(30.0f, Vector3::Right()) *
                              Quaternion::AngleAxis(10.0f, Vector3::Forward());
    EXPECT_TRUE(q == manual);
    ExpectNear(q.EulerAngles(), {30.0f, 45.0f, 10.0f}, 1e-3f);
    // A pitch of -30 reads back as 330; every component lies in [0, 360).
    ExpectNear(Quaternion::Euler(-30.0f, -90.0f, 0.0f).EulerAngles(), {330.0f, 270.0f, 0.0f}, 1e-3f);
    // Straight down keeps the yaw.
    const Vector3 down = Quaternion::Euler(90.0f, 20.0f, 0.0f).EulerAngles();
    // At a pitch of 90 degrees yaw and roll turn about the same line, so many pairs describe one
    // rotation; the yaw must come back as 20. The tolerance is wider because angles are less exact
    // near this pole.
    EXPECT_NEAR(down.x, 90.0f, 1e-2f);
    EXPECT_NEAR(down.y, 20.0f, 1e-2f);
}

TEST(Math, LookRotationAndAngles) {
    const Quaternion q = Quaternion::LookRotation({1, 0, 1});
    // The direction given has length √2, but a rotated unit vector keeps length 1, so it is
    // compared with the normalized direction.
    ExpectNear(q * Vector3::Forward(), Vector3{1, 0, 1}.Normalized());
    EXPECT_NEAR(q.EulerAngles().y, 45.0f, 1e-3f);
    ExpectNear(q * Vector3::Up(), Vector3::Up());
    // Looking straight up must not produce NaN.
    const Vector3 f = Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward();
    // The view direction is parallel to the up direction here, which leaves no sideways axis to
    // derive. A NaN would fail this comparison as well.
    ExpectNear(f, Vector3::Up());
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::Zero()) == Quaternion::Identity());

    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Back()), 180.0f, 1e-3f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90.0f, 1e-3f);
    // Takes the short way across the wrap: from 350 to 10 is +20, not -340.
    EXPECT_NEAR(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f, 1e-4f);
    // Half a turn is equally far both ways; the positive sign is chosen.
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f, 1e-4f);
}

TEST(Math, BlendsClampAndVectorEquality) {
    // The blend factor is limited to 0..1, so 1.5 acts as 1 and -1 as 0.
    EXPECT_FLOAT_EQ(Mathf::Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
    EXPECT_TRUE(Vector3::Lerp({0, 0, 0}, {2, 2, 2}, 3.0f) == Vector3(2, 2, 2));
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::AngleAxis(90.0f, Vector3::Up());
    EXPECT_TRUE(Quaternion::Slerp(a, b, 2.0f) == b);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 45.0f, 1e-2f);
    // Halfway between two rotations both blends agree by symmetry; elsewhere they may differ
    // slightly.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Lerp(a, b, 0.5f)), 45.0f, 1e-2f);
    // Equal below a squared distance of 1e-10.
    EXPECT_TRUE(Vector3(1, 0, 0) == Vector3(1.000005f, 0, 0));
    // A difference of 0.000005 squares to 2.5e-11, below the limit; 0.0001 squares to 1e-8, above
    // it.
    EXPECT_FALSE(Vector3(1, 0, 0) == Vector3(1.0001f, 0, 0));
}

TEST(Math, SmoothDampApproachesWithoutPassing) {
    // Carries the speed from one call to the next; SmoothDamp updates it, so it must stay outside
    // the loop.
    Vector3 velocity;
    Vector3 current{0, 0, 0};
    const Vector3 target{1, 0, 0};
    float previous = 0.0f;
    for (int i = 0; i < 200; ++i) {
        current = Vector3::SmoothDamp(current, target, velocity, 0.3f, 1.0f / 60.0f);
        EXPECT_LE(current.x, 1.0f);
        // Motion towards the target may slow down but must not turn back.
        EXPECT_GE(current.x, previous);
        previous = current.x;
    }
    EXPECT_NEAR(current.x, 1.0f, 1e-3f);
    // One huge step would overshoot: it stops on the target instead.
    Vector3 v2{50, 0, 0};
    // At 50 units per second a step of 1 s would go far past a target only 1 unit away.
    const Vector3 r = Vector3::SmoothDamp({0, 0, 0}, target, v2, 0.1f, 1.0f);
    EXPECT_TRUE(r == target);
}

TEST(Math, MatrixInverseAndTransform) {
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
    const Vector3 p{0.5f, -1.0f, 4.0f};
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    // Rotation and scale leave the origin alone, so only the translation remains.
    ExpectNear(m.MultiplyPoint3x4({0, 0, 0}), {1, 2, 3});
}

TEST(Math, RandomRangesAndSeeding) {
    // A fixed seed gives the same draws in every run, so a failure can be repeated.
    Random::InitState(7);
    bool sawLow = false;
    for (int i = 0; i < 10000; ++i) {
        const int n = Random::Range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3);  // integers exclude the upper end
        const float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);  // floats include both ends
        sawLow |= n == 0;
    }
    EXPECT_TRUE(sawLow);
    // An empty range returns its lower end, although the upper end is normally excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(42);
    const float first = Random::Value();
    Random::InitState(42);
    // Compared exactly: the same seed must repeat the same value, not just a close one.
    EXPECT_EQ(first, Random::Value());
}
