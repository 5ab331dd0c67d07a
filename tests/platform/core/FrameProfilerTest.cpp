/*
 * Checks that the frame profiler records nothing while off, and that while on it times the phases
 * of a world step and sums the draws reported to it.
 */
#include <gtest/gtest.h>

#include "platform/core/FrameProfiler.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {
struct Busy : Component {
    void Update() override {
        // The volatile variable keeps the compiler from removing the loop, so the update takes
        // measurable time.
        volatile double x = 0.0;
        for (int i = 0; i < 20000; ++i) x = x + 1.0;
    }
};
}  // namespace

TEST(FrameProfiler, OffRecordsNothingOnTimesTheFramePhases) {
    World world;
    world.CreateNode("Busy")->AddComponent<Busy>();
    FrameProfiler::SetEnabled(false);
    world.Step(1.0 / 60.0);
    world.Step(1.0 / 60.0);
    const FrameProfile off = FrameProfiler::TakeFrame();
    for (const FramePhaseSample& s : off.phases) EXPECT_EQ(s.ms, 0.0);

    FrameProfiler::SetEnabled(true);
    world.Step(1.0 / 60.0);
    FrameProfiler::AddDraw(FramePhase::OpaquePass, 12);
    FrameProfiler::AddDraw(FramePhase::OpaquePass, 30);
    const FrameProfile on = FrameProfiler::TakeFrame();
    // The switch is shared by the whole program, so it is turned off again for later tests.
    FrameProfiler::SetEnabled(false);
    EXPECT_GT(on[FramePhase::FrameTicks].ms, 0.0);
    EXPECT_GT(on[FramePhase::Physics].ms, 0.0);
    EXPECT_EQ(on[FramePhase::OpaquePass].draws, 2);
    // Each call counts as one draw and its triangles add up: 12 + 30 = 42.
    EXPECT_EQ(on[FramePhase::OpaquePass].triangles, 42);
    // Taking a frame starts the next one from zero.
    EXPECT_EQ(FrameProfiler::TakeFrame()[FramePhase::FrameTicks].ms, 0.0);
}
