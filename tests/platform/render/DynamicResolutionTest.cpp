// The dynamic-resolution controller against frame times made up from a cost model: a fixed part
// plus a part that goes with the pixels (the square of the scale).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/render/DynamicResolution.h"

namespace {
using Engine::DynamicResolution;
constexpr double kTarget = 1000.0 / 60.0;

/// The scale after each window of frames whose time the model gives for the scale in force.
std::vector<float> Play(DynamicResolution& d, const std::function<double(float)>& frameMs, int windows,
                        float bottom = 0.6f, float top = 1.0f) {
    std::vector<float> scales;
    for (int w = 0; w < windows; ++w) {
        for (int f = 0; f < DynamicResolution::kWindow; ++f) d.Update(frameMs(d.Scale()), kTarget, bottom, top);
        scales.push_back(d.Scale());
    }
    return scales;
}

int Changes(const std::vector<float>& scales, std::size_t from) {
    int changes = 0;
    for (std::size_t i = from + 1; i < scales.size(); ++i) changes += std::fabs(scales[i] - scales[i - 1]) > 1e-4f;
    return changes;
}

TEST(DynamicResolution, SettlesWhereTheFrameFitsAndStaysInItsRange) {
    struct Case {
        const char* what;
        double fixedMs, pixelMs;  // frame = fixed + pixel * scale^2
        float settleLow, settleHigh;
    };
    const Case cases[] = {
        {"fast at full scale: stays at the top", 4.0, 8.0, 1.0f, 1.0f},
        {"twice too slow: steps down and settles", 4.0, 28.0, 0.6f, 0.75f},
        {"hopeless: the floor, never below", 20.0, 40.0, 0.6f, 0.6f},
        {"a little slow: a step or two down", 3.0, 16.0, 0.85f, 0.95f},
    };
    for (const Case& c : cases) {
        DynamicResolution d;
        d.Reset(1.0f);
        const auto scales = Play(d, [&](float s) { return c.fixedMs + c.pixelMs * s * s; }, 120);
        for (float s : scales) {
            EXPECT_GE(s, 0.6f - 1e-4f) << c.what;
            EXPECT_LE(s, 1.0f + 1e-4f) << c.what;
        }
        EXPECT_GE(scales.back(), c.settleLow - 1e-4f) << c.what;
        EXPECT_LE(scales.back(), c.settleHigh + 1e-4f) << c.what;
        EXPECT_LE(Changes(scales, 60), 1) << c.what << ": settled, not swinging";
    }
}

TEST(DynamicResolution, AScaleThatDoesNotHoldIsTriedLessAndLessOften) {
    // Well within the target one step down, over it at the step above: a plain threshold
    // controller would swing between the two every window or two.
    DynamicResolution d;
    d.Reset(0.8f);
    const auto scales = Play(d, [](float s) { return s > 0.825f ? 18.5 : 12.0; }, 240);
    EXPECT_LE(Changes(scales, 0), 16) << "each retry waits twice as long as the last";
    EXPECT_LE(Changes(scales, 120), 4) << "by now a retry every half minute at most";
    int atLow = 0;
    for (float s : scales) atLow += std::fabs(s - 0.8f) < 1e-4f;
    EXPECT_GT(atLow, 220) << "it spends its time at the scale that holds";
}

TEST(DynamicResolution, ClimbsBackWhenFramesGetFastAndStopsAtTheTop) {
    DynamicResolution d;
    d.Reset(1.0f);
    Play(d, [](float) { return 40.0; }, 20);
    EXPECT_FLOAT_EQ(d.Scale(), 0.6f);
    const auto scales = Play(d, [](float) { return 5.0; }, 40, 0.6f, 0.9f);
    EXPECT_NEAR(scales.back(), 0.9f, 1e-4f) << "never above the set scale";
    for (std::size_t i = 1; i < scales.size(); ++i) EXPECT_GE(scales[i], scales[i - 1] - 1e-4f);
}

}  // namespace
