/*
 * Checks ComputeBlendWeights on hand-made states, with no world or Animator involved. Each test
 * builds a state from a list of positions, asks for the weights at chosen parameter values, and
 * compares them by motion index. The order of the positions therefore fixes which weight belongs
 * to which motion.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/BlendTree.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

// The threshold is copied from x, so one list of positions serves both the one-dimensional and the
// two-dimensional tree types.
AnimatorState Tree(BlendTreeType type, const std::vector<Vector2>& positions) {
    AnimatorState s;
    s.blendType = type;
    for (Vector2 p : positions) {
        AnimatorMotion m;
        m.position = p;
        m.threshold = p.x;
        s.motions.push_back(m);
    }
    return s;
}

TEST(BlendTree, OneDimensionalBlendsNeighbouringThresholds) {
    const AnimatorState s = Tree(BlendTreeType::Simple1D, {{0, 0}, {1, 0}, {3, 0}});
    struct Case {
        float value;
        std::vector<float> weights;
    };
    // Values outside the thresholds hold the end motion: -1 gives the first all the weight and 9
    // the last. Between them the share is linear, so 2.0 lies half-way from 1 to 3 and gives 0.5
    // each.
    const std::vector<Case> cases = {{-1.0f, {1, 0, 0}},
                                     {0.0f, {1, 0, 0}},
                                     {0.25f, {0.75f, 0.25f, 0}},
                                     {2.0f, {0, 0.5f, 0.5f}},
                                     {9.0f, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        float w[3];
        ComputeBlendWeights(s, c.value, 0.0f, w);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], c.weights[static_cast<std::size_t>(i)], 1e-5f);
    }
}

TEST(BlendTree, DirectionalBlendsSpeedAlongADirectionAndAngleBetweenDirections) {
    // Idle in the middle, walk on a ring of eight at speed 1, run straight ahead at 2.
    const float d = 0.70710678f;
    const AnimatorState s =
        Tree(BlendTreeType::FreeformDirectional2D,
             {{0, 0}, {0, 1}, {d, d}, {1, 0}, {d, -d}, {0, -1}, {-d, -d}, {-1, 0}, {-d, d}, {0, 2}});
    struct Case {
        Vector2 at;
        std::vector<std::pair<int, float>> expected;  // motion index and weight; others 0
    };
    const std::vector<Case> cases = {
        {{0, 0}, {{0, 1.0f}}},
        {{0, 1}, {{1, 1.0f}}},
        {{0, 0.5f}, {{0, 0.5f}, {1, 0.5f}}},
        {{0, 1.5f}, {{1, 0.5f}, {9, 0.5f}}},
        {{0, 3}, {{9, 1.0f}}},
        {{-1, 0}, {{7, 1.0f}}},
        {{0.38268343f, 0.92387953f}, {{1, 0.5f}, {2, 0.5f}}},  // 22.5 degrees right of ahead
        {{0, -2}, {{5, 1.0f}}},                                // beyond the ring: the ring holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.at.x << ", " << c.at.y << ")");
        float w[10];
        ComputeBlendWeights(s, c.at.x, c.at.y, w);
        float sum = 0.0f;
        for (int i = 0; i < 10; ++i) {
            // A motion not listed in the case is expected at 0, so stray weight on any other
            // motion fails too.
            float expected = 0.0f;
            for (const auto& [index, weight] : c.expected)
                if (index == i) expected = weight;
            EXPECT_NEAR(w[i], expected, 0.02f) << "motion " << i;
            sum += w[i];
        }
        EXPECT_NEAR(sum, 1.0f, 1e-4f);
    }
}

TEST(BlendTree, CartesianWeightsAlwaysSumToOne) {
    const AnimatorState s = Tree(BlendTreeType::FreeformCartesian2D, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    // The grid reaches one unit past the square of samples on every side, so points outside it are
    // covered as well. A step of 0.25 is exact in floating point, so the end value 2 is reached.
    for (float x = -1.0f; x <= 2.0f; x += 0.25f)
        for (float y = -1.0f; y <= 2.0f; y += 0.25f) {
            float w[4];
            ComputeBlendWeights(s, x, y, w);
            EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-4f) << x << ", " << y;
        }
    // Exactly on a sample, that motion takes the whole weight.
    float w[4];
    ComputeBlendWeights(s, 1.0f, 1.0f, w);
    EXPECT_NEAR(w[3], 1.0f, 1e-5f);
}

}  // namespace
}  // namespace HarnvikTest
