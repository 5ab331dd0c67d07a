// The scripted helicopter: its legs and turns, the rotor, and the motor sound with the game's pause.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/vehicles/Helicopter.h"
#include "game/vehicles/HelicopterGN.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Quaternion.h"
#include "tests/game/feel/FeelFixture.h"

using Engine::Vector3;
using Harnvik::Helicopter;

namespace HarnvikTest {
namespace {

// Flies the scripted helicopter in a small world and measures it from outside, by position,
// heading and the state CanGoForward() reports. Flight places it 40 m up with a leg length of 100
// and runs its first frame; UntilFlip() then steps until that state changes, so calls alternate
// between finishing a leg and finishing a turn, and their order matters. Heading() maps yaw into
// one turn from 0, so -90 reads as 270. The HelicopterGN tests follow the motor sound through the
// game manager's calls.
float Heading(const Engine::Node& n) {
    float y = std::fmod(n.EulerAngles().y, 360.0f);
    return y < 0 ? y + 360.0f : y;
}

struct Flight {
    FeelWorld w;
    Engine::Node* node = nullptr;
    Engine::Node* rotor = nullptr;
    Helicopter* heli = nullptr;
    Flight(float heading, bool withRotor = true) {
        node = w.world.CreateNode("Helicopter");
        node->SetPosition({0, 40, 0});
        node->SetRotation(Engine::Quaternion::Euler(0, heading, 0));
        heli = node->AddComponent<Helicopter>();
        heli->_distance = 100;
        if (withRotor) {
            rotor = w.world.CreateNode("Rotor", node);
            rotor->SetLocalPosition({0, 2, 0.5f});
            heli->_rotor = rotor;
        }
        w.Step();  // set-up and the first frame
    }
    /// Frames until the state flips (at most `limit`).
    int UntilFlip(int limit = 4000) {
        const bool was = heli->CanGoForward();
        int n = 0;
        // Works from either state, since it compares with the one at entry. The flipping frame has
        // already run on return, and a helicopter that never flips costs `limit` frames, not an
        // endless loop.
        while (heli->CanGoForward() == was && n < limit) {
            w.Step();
            ++n;
        }
        return n;
    }
};

TEST(Helicopter, FliesALegTurnsRightAndComesBackBesideIt) {
    struct Case {
        const char* what;
        float heading;
        float turned;  // degrees of the first turn, about
    };
    const std::vector<Case> cases = {
        {"from a heading below 180: a little past half a circle", 30, 180},
        {"from a heading above 180: only up to 0", 250, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Flight f(c.heading);
        const Vector3 start = f.node->Position();
        f.UntilFlip();  // the leg ends by distance
        EXPECT_FALSE(f.heli->CanGoForward());
        const Vector3 legEnd = f.node->Position();
        const float leg = Vector3::Distance(start, legEnd);
        EXPECT_GT(leg, 100.0f);
        // At 40 m/s and 60 frames a second one frame covers 0.667 m, so the bound is about 101.34
        // m.
        EXPECT_LT(leg, 100.0f + 2 * 40.0f / 60.0f + 0.01f);  // a little over: the detecting frame moves
        EXPECT_NEAR(legEnd.y, 40.0f, 1e-3f);
        const float before = Heading(*f.node);
        const Vector3 turnStart = f.node->Position();
        f.UntilFlip();  // the turn
        EXPECT_TRUE(f.heli->CanGoForward());
        float turned = Heading(*f.node) - before;
        // From 250 the turn ends just past 0, say at 0.4: 0.4 - 250 is -249.6, and adding 360
        // gives the 110.4 really turned.
        if (turned < 0) turned += 360.0f;
        EXPECT_NEAR(turned, c.turned, 2.0f);
        EXPECT_LT(Vector3::Distance(f.heli->StartPoint(), f.node->Position()),
                  40.0f / 60.0f + 1e-3f);  // this frame's move
        EXPECT_GT(Vector3::Distance(turnStart, f.node->Position()), 50.0f) << "it flies an arc";
    }
}

// UntilFlip() comes in pairs here, a leg and then a turn. The heading goes from 10 to about 191,
// then to just past 0, then to just past 180.
TEST(Helicopter, AfterAtMostTwoTurnsItShuttlesOnLegsJustPast0And180) {
    Flight f(10);
    f.UntilFlip();
    const Vector3 firstLegEnd = f.node->Position();
    f.UntilFlip();
    const float h1 = Heading(*f.node);
    EXPECT_NEAR(h1, 191.0f, 1.5f) << "a little past half a circle";
    const Vector3 back = f.node->Position();
    // 40 m/s on a radius of 57.3 m is 0.698 rad/s, or 40 degrees a second; half a circle ends one
    // diameter to the side.
    EXPECT_NEAR(Vector3::Distance(back, firstLegEnd), 114.6f, 2.0f) << "the arc's diameter, 2 x 57.3 m";
    f.UntilFlip();
    f.UntilFlip();
    const float h2 = Heading(*f.node);
    EXPECT_GE(h2, 0.0f);
    EXPECT_LT(h2, 2.0f) << "the turn from past 180 ends as the heading wraps";
    f.UntilFlip();
    f.UntilFlip();
    const float h3 = Heading(*f.node);
    EXPECT_GT(h3, 180.0f);
    EXPECT_LT(h3, 182.0f);
}

TEST(Helicopter, TheRotorSpinsAndWithoutOneItStillFlies) {
    Flight f(90);
    const Engine::Quaternion r0 = f.rotor->LocalRotation();
    const Vector3 p0 = f.rotor->LocalPosition();
    // The span is kept short because the angle between two rotations can't exceed 180, which the
    // rotor passes after about 0.41 s at 440 degrees a second.
    f.w.Step(6);  // 0.1 s: 44 degrees about the helicopter's up axis, in place
    EXPECT_NEAR(Engine::Quaternion::Angle(r0, f.rotor->LocalRotation()), 44.0f, 0.5f);
    EXPECT_LT(Vector3::Distance(f.rotor->LocalPosition(), p0), 1e-4f);

    Flight bare(90, false);
    const Vector3 b0 = bare.node->Position();
    // Heading 90 faces +x, and one second covers 40 m, well short of the 100 m at which it would
    // turn.
    bare.w.Step(60);
    EXPECT_NEAR(bare.node->Position().x - b0.x, 40.0f, 0.01f);
}

TEST(Helicopter, StandsStillWhileTheGameIsPaused) {
    // Mid-turn, at an uneven heading and a long pause: nothing may creep, not even by rounding.
    Flight f(137);
    f.UntilFlip();
    f.w.Step(20);
    Engine::Time::SetTimeScale(0.0f);
    const Vector3 p = f.node->Position();
    const Engine::Quaternion r = f.node->Rotation();
    const Engine::Quaternion rotor = f.rotor->LocalRotation();
    const Vector3 rotorAt = f.rotor->LocalPosition();
    f.w.Step(3600);
    EXPECT_EQ(f.node->Position(), p);
    EXPECT_EQ(Engine::Quaternion::Angle(r, f.node->Rotation()), 0.0f);
    EXPECT_EQ(Engine::Quaternion::Angle(rotor, f.rotor->LocalRotation()), 0.0f);
    EXPECT_EQ(f.rotor->LocalPosition(), rotorAt);
}

TEST(HelicopterGN, TheMotorStopsOnPausePlaysOnResumeAndRunsOnAtTheEnd) {
    FeelWorld w;
    Harnvik::GameManager* manager = nullptr;
    Engine::AudioSource* motor = nullptr;
    {
        Engine::LogCapture log;  // the bare manager reports what its scene lacks
        manager = w.AddGameManager();
        Engine::Node* heli = w.world.CreateNode("Helicopter");
        motor = heli->AddComponent<Engine::AudioSource>();
        // This is 0.1 s of silence, shorter than the seven frames the test steps, so looping is
        // what keeps it playing to the last check.
        motor->clip = Engine::AudioClip::FromSamples(std::vector<std::int16_t>(800, 0), 1, 8000);
        motor->loop = true;
        motor->Play();
        heli->AddComponent<Harnvik::HelicopterGN>()->_motorSound = motor;
        w.Step();
    }
    Engine::LogCapture log;
    ASSERT_TRUE(motor->IsPlaying());
    // No frame is stepped before the checks: the sound has to react within StopGame() and
    // ResumeGame() themselves.
    manager->StopGame();
    EXPECT_FALSE(motor->IsPlaying());
    manager->ResumeGame();
    EXPECT_TRUE(motor->IsPlaying());
    w.Step(3);
    manager->EndGame();
    w.Step(3);
    EXPECT_TRUE(motor->IsPlaying());
}

TEST(HelicopterGN, WithoutAGameManagerItSaysSo) {
    FeelWorld w;
    // Opened before the component is added, so that a report from its set-up is caught whenever it
    // comes.
    Engine::LogCapture log;
    w.world.CreateNode("Helicopter")->AddComponent<Harnvik::HelicopterGN>();
    w.Step();
    EXPECT_TRUE(log.Contains("HelicopterGN: has not found GameManager in the game."));
}

}  // namespace
}  // namespace HarnvikTest
