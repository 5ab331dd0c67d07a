// Particle systems run on the CPU, headless too: playing, the duration, stopping, pausing.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

namespace {

// Runs particle effects inside a small world and checks how many particles live, where they are
// and which state the effect reports. An effect is configured while its node is inactive, starts
// on activation and then advances only through world steps, except that Emit and an explicit Play
// add particles at once. Each test gets a fresh world that owns its effects, while the time scale
// is global and has to be put back.
class ParticleSystemTest : public ::testing::Test {
protected:
    Engine::ParticleSystem* Make(bool loop, float duration, float rate, float lifetime) {
        Engine::Node* node = world.CreateNode("Effect");
        node->SetActive(false);  // so the values are set before it plays on activation
        auto* ps = node->AddComponent<Engine::ParticleSystem>();
        ps->loop = loop;
        ps->duration = duration;
        ps->emissionRate = rate;
        ps->startLifetime = lifetime;
        node->SetActive(true);
        return ps;
    }
    void Run(float seconds) {
        // Rounding to whole frames keeps the step count exact, where adding up float seconds could
        // gain or lose one: 0.6 s is 36 steps.
        for (long i = 0; i < std::lround(seconds * 60.0f); ++i) world.Step(1.0 / 60.0);
    }
    Engine::World world;
};

TEST_F(ParticleSystemTest, OneShotPlaysForItsDurationThenUntilTheLastParticleDies) {
    auto* ps = Make(false, 1.0f, 30.0f, 0.5f);
    EXPECT_TRUE(ps->IsPlaying()) << "plays on activation";
    Run(0.5f);
    EXPECT_TRUE(ps->IsEmitting());
    EXPECT_NEAR(ps->ParticleCount(), 15, 2) << "half a second of 30 a second, each living 0.5 s";
    // Now at 1.1 s: emission ended at 1.0 s, but particles born near the end live until about 1.5
    // s. The next run reaches 1.7 s, past them all.
    Run(0.6f);
    EXPECT_FALSE(ps->IsEmitting()) << "the one-second cycle is over";
    EXPECT_TRUE(ps->IsPlaying()) << "its last particles still live";
    Run(0.6f);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, LoopingKeepsPlayingAndStopLetsParticlesFinish) {
    auto* ps = Make(true, 1.0f, 20.0f, 1.0f);
    Run(3.0f);
    EXPECT_TRUE(ps->IsPlaying());
    // Births and deaths balance at rate times lifetime: 20 a second for 1 s each.
    EXPECT_NEAR(ps->ParticleCount(), 20, 2);
    ps->Stop();
    // Unlike a one-shot running out, Stop ends the playing state at once even though particles
    // remain.
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_GT(ps->ParticleCount(), 0) << "the living particles carry on";
    Run(1.1f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
}

// Colour over a particle's life: half way through it is half way between the two colours, its
// alpha faded on top; without the switch it keeps its start colour.
TEST_F(ParticleSystemTest, ColourTurnsTowardTheEndColourOverALife) {
    for (const bool over : {true, false}) {
        SCOPED_TRACE(over);
        auto* ps = Make(false, 0.1f, 0.0f, 1.0f);
        ps->burstCount = 1;
        ps->startColor = {1, 1, 0.6f, 1};
        ps->endColor = {0.5f, 0.1f, 0.0f, 0.6f};
        ps->colorOverLifetime = over;
        ps->Emit(1);
        Run(0.5f);
        ASSERT_GE(ps->ParticleCount(), 1);
        const Engine::Color c = ps->Particles()[0].color;
        // The expected colour follows the particle's real age, so a frame of timing error does no
        // harm. At t = 0.5 red is 0.75, green 0.55 and alpha 0.8 * 0.5 = 0.4, or 0.5 without the
        // switch.
        const float t = ps->Particles()[0].age / ps->Particles()[0].lifetime;
        EXPECT_NEAR(t, 0.5f, 0.02f);
        EXPECT_NEAR(c.r, over ? 1.0f - 0.5f * t : 1.0f, 1e-4f);
        EXPECT_NEAR(c.g, over ? 1.0f - 0.9f * t : 1.0f, 1e-4f);
        EXPECT_NEAR(c.a, (over ? 1.0f - 0.4f * t : 1.0f) * (1.0f - t), 1e-4f) << "faded on top";
    }
}

TEST_F(ParticleSystemTest, PausedTimeHoldsParticlesAndBurstsEmitAtOnce) {
    auto* ps = Make(false, 2.0f, 0.0f, 1.0f);
    ps->burstCount = 12;
    ps->Play();
    EXPECT_EQ(ps->ParticleCount(), 12);
    const Engine::Vector3 before = ps->Particles().front().position;
    Engine::Time::SetTimeScale(0.0f);
    // Two seconds is twice the particles' lifetime, so any ageing under a zero time scale would
    // empty the effect.
    Run(2.0f);
    EXPECT_EQ(ps->ParticleCount(), 12);
    EXPECT_EQ(ps->Particles().front().position, before);
    Engine::Time::SetTimeScale(1.0f);
    // Half a second is enough to move them yet within their 1 s life, so front() still has a
    // particle to read.
    Run(0.5f);
    EXPECT_NE(ps->Particles().front().position, before);
    // Deactivating clears the effect.
    ps->GetNode().SetActive(false);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());
}

// The node is active when the component is added, so the burst has to wait for the first step;
// fired during AddComponent, it would miss the count of 7.
TEST_F(ParticleSystemTest, PlayOnAwakeBurstUsesValuesSetRightAfterCreation) {
    auto* ps = world.CreateNode("Explosion")->AddComponent<Engine::ParticleSystem>();
    ps->loop = false;
    ps->emissionRate = 0.0f;
    ps->burstCount = 7;
    EXPECT_TRUE(ps->IsPlaying());
    world.Step(1.0 / 60.0);
    EXPECT_EQ(ps->ParticleCount(), 7);
}

TEST_F(ParticleSystemTest, ParticlesLeaveWithinTheConeAroundForward) {
    auto* ps = Make(false, 1.0f, 0.0f, 5.0f);
    ps->coneAngle = 10.0f;
    ps->startSpeed = 2.0f;
    ps->GetNode().SetEulerAngles({0, 90, 0});  // forward is +x
    ps->Emit(200);
    // No step runs after Emit, so these are the launch velocities. The extra 0.01 degrees absorbs
    // rounding at the cone's edge.
    for (const auto& p : ps->Particles()) {
        EXPECT_NEAR(p.velocity.Magnitude(), 2.0f, 1e-4f);
        EXPECT_LE(Engine::Vector3::Angle(p.velocity, {1, 0, 0}), 10.01f);
    }
}

}  // namespace
