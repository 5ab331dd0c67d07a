#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/FrameProfiler.h"

namespace Engine {
struct RenderStats;
}

namespace Harnvik::Bench {

/// Sums of the renderer's per-frame counts, for their means over a run.
struct RenderCounts {
    int frames = 0;
    double renderers = 0, visible = 0, batches = 0, shadowCasters = 0, shadowBatches = 0, uiQuads = 0;
    void Add(const Engine::RenderStats& stats);
};

/// {"median", "p99", "worst"} of a list of milliseconds.
nlohmann::json Spread(std::vector<double> ms);

/// The figures of a run: the frame's spread and fps, each phase's spread with its draws and
/// triangles per frame, and the renderer's mean counts.
nlohmann::json DescribeRun(const std::vector<double>& frameMs,
                           const std::vector<Engine::FrameProfile>& profiles, const RenderCounts& counts);

/// Adds "goals" (each goal's target, figure and whether it is met) to a report of runs.
void JudgeGoals(nlohmann::json& report);

/// Adds "costs": for each run of --costs with an item left out, the frame's median and CPU ms
/// against the mean of the runs with everything just before and after it, and the difference.
void PriceItems(nlohmann::json& report);

/// Prints a report's runs, phases and goals as text tables.
void PrintReport(const nlohmann::json& report);

}  // namespace Harnvik::Bench
