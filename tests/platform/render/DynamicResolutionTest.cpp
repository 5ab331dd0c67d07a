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
        for (int f = 0; f < DynamicResolution::kWindow; ++f)
            d.Update(frameMs(d.Scale()), kTarget, bottom, top);
        scales.push_back(d.Scale());
    }
    return scales;
}

int Changes(const std::vector<float>& scales, std::size_t from) {
    int changes = 0;
    for (std::size_t i = from + 1; i < scales.size(); ++i)
        changes += std::fabs(scales[i] - scales[i - 1]) > 1e-4f;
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
        const auto scales = Play(
            d, [&](float s) { return c.fixedMs + c.pixelMs * s * s; }, 120);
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
    const auto scales = Play(
        d, [](float s) { return s > 0.825f ? 18.5 : 12.0; }, 240);
    EXPECT_LE(Changes(scales, 0), 16) << "each retry waits twice as long as the last";
    EXPECT_LE(Changes(scales, 120), 4) << "by now a retry every half minute at most";
    int atLow = 0;
    for (float s : scales) atLow += std::fabs(s - 0.8f) < 1e-4f;
    EXPECT_GT(atLow, 220) << "it spends its time at the scale that holds";
}

TEST(DynamicResolution, ClimbsBackWhenFramesGetFastAndStopsAtTheTop) {
    DynamicResolution d;
    d.Reset(1.0f);
    // All in the pixels and too slow even at the floor.
    Play(
        d, [](float s) { return 60.0 * s * s; }, 20);
    EXPECT_FLOAT_EQ(d.Scale(), 0.6f);
    const auto scales = Play(
        d, [](float) { return 5.0; }, 40, 0.6f, 0.9f);
    EXPECT_NEAR(scales.back(), 0.9f, 1e-4f) << "never above the set scale";
    for (std::size_t i = 1; i < scales.size(); ++i) EXPECT_GE(scales[i], scales[i - 1] - 1e-4f);
}

// Below the top a frame also pays for scaling the view up, which the top does not: a lower scale
// is worth it only when its pixels save more than that. Wherever it settles, the frame is never
// slower than at the top.
TEST(DynamicResolution, CountsTheScaleUpThatTheTopSaves) {
    struct Case {
        const char* what;
        double fixedMs, pixelMs, upscaleMs;  // frame = fixed + pixel * scale^2 (+ upscale below 1)
        float start, settleLow, settleHigh;
    };
    const Case cases[] = {
        {"the scale-up costs more than the pixels save: stays at the top", 20.0, 3.0, 4.0, 1.0f, 1.0f, 1.0f},
        {"fits at the top once the scale-up is counted: back up from the floor", 3.0, 12.0, 2.5, 0.6f, 1.0f,
         1.0f},
        {"misses at the top: as high as fits with the scale-up", 4.0, 15.0, 2.3, 1.0f, 0.7f, 0.8f},
        {"hopeless: the floor, which is still faster", 10.0, 40.0, 3.0, 1.0f, 0.6f, 0.6f},
        {"misses a little: a low enough scale, not one that only pays the scale-up", 3.0, 15.0, 3.0, 1.0f,
         0.75f, 0.8f},
    };
    for (const Case& c : cases) {
        const auto model = [&](float s) {
            return c.fixedMs + c.pixelMs * s * s + (s < 0.999f ? c.upscaleMs : 0.0);
        };
        DynamicResolution d;
        d.Reset(c.start);
        const auto scales = Play(d, model, 120);
        EXPECT_GE(scales.back(), c.settleLow - 1e-4f) << c.what;
        EXPECT_LE(scales.back(), c.settleHigh + 1e-4f) << c.what;
        EXPECT_LE(Changes(scales, 40), 1) << c.what << ": settled, not swinging";
        EXPECT_LE(model(scales.back()), model(1.0f) * 1.001) << c.what << ": never slower than the top";
    }
}

// A hitch (a slow window) at the top sends the scale down; once the frames fit again it goes back
// to the top within a few seconds, though the hitch made the lower scale look better than it is.
TEST(DynamicResolution, GoesBackToTheTopAfterAHitch) {
    struct Case {
        const char* what;
        int window;     // the slow one
        double slower;  // by how much
    };
    const Case cases[] = {
        {"a slow window in play", 3, 1.2},
        {"the level's first window, three times slower", 0, 3.0},
    };
    for (const Case& c : cases) {
        DynamicResolution d;
        d.Reset(1.0f);
        int frame = 0;
        const auto scales = Play(
            d,
            [&](float s) {
                const bool hitch = frame++ / DynamicResolution::kWindow == c.window;
                return (hitch ? c.slower : 1.0) * (3.0 + 12.5 * s * s + (s < 0.999f ? 2.3 : 0.0));
            },
            40);
        EXPECT_LT(scales[static_cast<std::size_t>(c.window)], 1.0f) << c.what << ": the slow window counts";
        EXPECT_NEAR(scales[12], 1.0f, 1e-4f) << c.what;
        EXPECT_LE(Changes(scales, 12), 0) << c.what << ": and stays there";
    }
}

// The mirror case: the top misses, and the first window below it is slow (a hitch), so the lower
// scale looks no faster and the scale goes back to the top. It looks once more, and settles
// below the top where the frame fits.
TEST(DynamicResolution, ASlowWindowBelowTheTopDoesNotKeepItAtATopThatMisses) {
    for (const double slower : {1.2, 1.6}) {
        DynamicResolution d;
        d.Reset(1.0f);
        int frame = 0;
        const auto model = [](float s) { return 4.0 + 14.3 * s * s + (s < 0.999f ? 2.3 : 0.0); };
        const auto scales = Play(
            d, [&](float s) { return (frame++ / DynamicResolution::kWindow == 1 ? slower : 1.0) * model(s); },
            40);
        EXPECT_LT(scales[12], 1.0f) << slower;
        EXPECT_LE(model(scales[12]), kTarget) << slower << ": where the frame fits";
        EXPECT_LE(Changes(scales, 12), 0) << slower << ": and stays there";
    }
}

}  // namespace
