#pragma once

#include <cstddef>

#include "platform/animation/AnimatorController.h"

namespace Engine {

/// Most motions a blend tree may hold (the loader refuses more).
inline constexpr std::size_t kMaxBlendMotions = 32;

/// Writes the weight of each motion of `state` (one per motion, summing to 1) for the blend
/// position (x, y): 1D trees interpolate between neighbouring thresholds; 2D trees use
/// gradient-band interpolation, in polar space for the directional kinds (motions in the same
/// direction at different speeds blend by speed, neighbouring directions by angle) and in
/// plain coordinates for the Cartesian kind.
void ComputeBlendWeights(const AnimatorState& state, float x, float y, float* weights);

}  // namespace Engine
