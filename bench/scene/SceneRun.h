#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Harnvik::Bench {

/// One measured run of the play scene in this process.
struct RunConfig {
    bool windowed = false;
    /// Finish each GPU pass before its timer stops (pass times; slower frames).
    bool gpuPassTiming = false;
    int level = 10;
    int frames = 600;
    /// Frames played before measuring starts (shader compiles, first uploads, spawns).
    int warmup = 60;
    int width = 1280;
    int height = 720;
    std::string dataDir;
    /// The renderer's render scale, and whether dynamic resolution may lower it.
    float renderScale = 1.0f;
    bool dynamicResolution = false;
    /// Bilinear scale-up of a smaller 3D view (the game's choice) rather than whole pixels.
    bool smoothUpscale = false;
    /// The renderer's quality, "low", "medium" or "high"; empty: its default.
    std::string quality;
    /// Above 0: the stress scene with this many active enemies instead of a level.
    int stressEnemies = 0;
    /// An item of the renderer left out ("shadow-pass" or a RenderFeatureName), or "msaa" for
    /// 4x multisampling turned on; empty: the renderer as it is.
    std::string off;
    /// A run with everything on between the items of a cost run (the parent's bookkeeping).
    bool costBase = false;
    /// The renderer as the game sets it up by default (dynamic resolution "auto": on with a
    /// software renderer), over renderScale and dynamicResolution.
    bool gameDefault = false;
};

/// The items a cost run can leave out: "shadow-pass", each RenderFeatureName, and "msaa" (which
/// is off by default, so its run turns it on).
std::vector<std::string> CostItems();

/// Plays the run (the bot, seed 1, 1/60 s per frame, so every run sees the same game) and
/// returns its figures; {"error": "..."} when it could not start.
nlohmann::json PlayRun(const RunConfig& config);

}  // namespace Harnvik::Bench
