/*
 * Turns a blend position into one weight per motion of an animator state. ComputeBlendWeights
 * settles states with zero or one motion itself, then hands 1D trees to Blend1D and 2D trees to
 * Blend2D, so both helpers may assume at least two motions. The helpers write straight into the
 * caller's array and keep nothing between calls.
 */
#include "platform/animation/BlendTree.h"

#include <array>
#include <cmath>

namespace Engine {
namespace {

constexpr float kAngleFactor = 2.0f;

// Needs the thresholds in ascending order, as the range is read from the first and last motion.
// With thresholds 0, 2 and 6, v = 3 falls in the second span, t = 1 / 4, and the weights are 0,
// 0.75 and 0.25.
void Blend1D(const AnimatorState& state, float v, float* w) {
    const std::size_t n = state.motions.size();
    for (std::size_t i = 0; i < n; ++i) w[i] = 0.0f;
    if (v <= state.motions.front().threshold) {
        w[0] = 1.0f;
        return;
    }
    if (v >= state.motions.back().threshold) {
        w[n - 1] = 1.0f;
        return;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const float a = state.motions[i].threshold;
        const float b = state.motions[i + 1].threshold;
        if (v >= a && v <= b) {
            const float t = b > a ? (v - a) / (b - a) : 0.0f;
            w[i] = 1.0f - t;
            w[i + 1] = t;
            return;
        }
    }
}

// Brings an angle into (-pi, pi], so directions on either side of the seam count as close: 3 -
// (-3) = 6 becomes about -0.28.
float WrapAngle(float radians) {
    constexpr float twoPi = 2.0f * Mathf::PI;
    while (radians > Mathf::PI) radians -= twoPi;
    while (radians <= -Mathf::PI) radians += twoPi;
    return radians;
}

void Blend2D(const AnimatorState& state, Vector2 p, bool polar, float* w) {
    const std::size_t n = state.motions.size();
    // Fixed arrays avoid an allocation per call; n must not exceed kMaxBlendMotions.
    std::array<float, kMaxBlendMotions> mag{};
    std::array<float, kMaxBlendMotions> ang{};
    const float mp = p.Magnitude();
    // x comes first, so angle 0 lies along +y and grows toward +x; the motions' angles below use
    // the same convention.
    const float ap = std::atan2(p.x, p.y);
    if (polar) {
        for (std::size_t i = 0; i < n; ++i) {
            const Vector2 q = state.motions[i].position;
            mag[i] = q.Magnitude();
            ang[i] = std::atan2(q.x, q.y);
        }
    }
    // Influence of motion i against motion j at p (gradient band), before clamping.
    const auto band = [&](std::size_t i, std::size_t j) {
        const Vector2 pi = state.motions[i].position;
        const Vector2 pj = state.motions[j].position;
        if (!polar) {
            const Vector2 ij = pj - pi;
            const float sq = ij.SqrMagnitude();
            if (sq < 1e-12f) return 1.0f;
            // 1 at motion i, falling to 0 at motion j along the line between them: from (0, 0) to
            // (2, 0), p = (0.5, 0) gives 1 - 1 / 4 = 0.75.
            return 1.0f - Vector2::Dot(p - pi, ij) / sq;
        }
        const float mean = 0.5f * (mag[i] + mag[j]);
        if (mean < 1e-6f) return 1.0f;
        // Dividing by the mean makes the speed gap relative: magnitudes 1 and 3 give (3 - 1) / 2 =
        // 1.
        const float radIJ = (mag[j] - mag[i]) / mean;
        const float radIP = (mp - mag[i]) / mean;
        float angIJ = 0.0f;
        float angIP = 0.0f;
        // A motion at the centre has no direction: against it only the speed counts.
        if (mag[i] > 1e-6f && mag[j] > 1e-6f) {
            angIJ = WrapAngle(ang[j] - ang[i]) * kAngleFactor;
            angIP = mp > 1e-6f ? WrapAngle(ap - ang[i]) * kAngleFactor : 0.0f;
        }
        const float sq = radIJ * radIJ + angIJ * angIJ;
        if (sq < 1e-12f) return 1.0f;
        return 1.0f - (radIP * radIJ + angIP * angIJ) / sq;
    };
    float total = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        float weight = 1.0f;
        for (std::size_t j = 0; j < n && weight > 0.0f; ++j) {
            if (j == i) continue;
            // The strictest rival decides, so the loop can stop once the weight reaches 0.
            weight = std::fmin(weight, Mathf::Clamp01(band(i, j)));
        }
        w[i] = weight;
        total += weight;
    }
    if (total > 1e-6f) {
        for (std::size_t i = 0; i < n; ++i) w[i] /= total;
        return;
    }
    // Outside every band (degenerate layouts): the nearest motion plays alone.
    std::size_t nearest = 0;
    float best = Mathf::Infinity;
    for (std::size_t i = 0; i < n; ++i) {
        const float d = (state.motions[i].position - p).SqrMagnitude();
        if (d < best) {
            best = d;
            nearest = i;
        }
        w[i] = 0.0f;
    }
    w[nearest] = 1.0f;
}

}  // namespace

void ComputeBlendWeights(const AnimatorState& state, float x, float y, float* weights) {
    const std::size_t n = state.motions.size();
    if (n == 0) return;
    if (n == 1) {
        weights[0] = 1.0f;
        return;
    }
    switch (state.blendType) {
        case BlendTreeType::Single:
            weights[0] = 1.0f;
            for (std::size_t i = 1; i < n; ++i) weights[i] = 0.0f;
            return;
        case BlendTreeType::Simple1D:
            Blend1D(state, x, weights);
            return;
        case BlendTreeType::SimpleDirectional2D:
        case BlendTreeType::FreeformDirectional2D:
            Blend2D(state, {x, y}, true, weights);
            return;
        case BlendTreeType::FreeformCartesian2D:
            Blend2D(state, {x, y}, false, weights);
            return;
    }
}

}  // namespace Engine
