/*
 * Plays a stretch of the play scene with a fixed random seed and time step, and turns what it
 * measured into one JSON object. PlayRun sets process-wide state first, then builds the world, its
 * window and services, loads the scene, steps through warm-up and measured frames, and hands the
 * samples to DescribeRun before adding figures of its own. CostItems supplies the names that
 * RunConfig::off is compared with. A failure before the first frame comes back as an object
 * holding just an "error" entry.
 */
#include "bench/scene/SceneRun.h"

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/scene/SceneReport.h"
#include "bench/scene/StressLoad.h"
#include "game/common/GameTypes.h"
#include "game/menus/GameOptions.h"
#include "platform/EngineServices.h"
#include "platform/core/Application.h"
#include "platform/core/FrameProfiler.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Autoplay.h"
#include "platform/render/RenderService.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/scenes/SceneManager.h"
#include "platform/store/DataFolder.h"
#include "platform/store/PlayerPrefs.h"

namespace Harnvik::Bench {
namespace {
using Clock = std::chrono::steady_clock;

/// CPU seconds of every thread of the process (ours and the software renderer's) so far.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // A timeval of 2 s and 500,000 us gives 2.5. User and system time are summed below, so kernel
    // work done for the process counts too.
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The peak covers the whole life of the process, loading included, so a second run in the same
// process can't report less than the first. 524,288 kilobytes give 512.
double PeakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}
}  // namespace

// The loop ends at RenderFeature::Count, so a feature added before Count joins the list by itself.
// The two names that are not features must match the strings PlayRun tests for.
std::vector<std::string> CostItems() {
    std::vector<std::string> items = {"shadow-pass"};
    for (std::uint32_t f = 0; f < static_cast<std::uint32_t>(Engine::RenderFeature::Count); ++f)
        items.emplace_back(Engine::RenderFeatureName(static_cast<Engine::RenderFeature>(f)));
    items.emplace_back("msaa");
    return items;
}

nlohmann::json PlayRun(const RunConfig& config) {
    Engine::Application::SetHeadless(!config.windowed);
    if (!config.dataDir.empty()) Engine::DataFolder::SetOverride(config.dataDir);
    Engine::PlayerPrefs::Load();
    // Seeded before the scene loads, so that draws made while it loads and starts repeat from run
    // to run as well.
    Engine::Random::InitState(1);
    // Written after Load, so the run's level replaces any value that Load brought in.
    Engine::PlayerPrefs::SetString("CurrentLevel", std::to_string(config.level));

    Engine::World world;
    Engine::RegisterEngineTypes();
    RegisterGameTypes();

    std::shared_ptr<Engine::Window> window;
    if (config.windowed) {
        window = std::make_shared<Engine::Window>();
        Engine::WindowSettings settings;
        settings.width = config.width;
        settings.height = config.height;
        // With vsync on, a frame's time would include the wait for the display and hide what the
        // frame costs.
        settings.vsync = false;
        settings.resizable = false;
        if (!window->Open(settings)) return {{"error", "no window (run it under a display or Xvfb)"}};
    } else {
        Engine::Screen::SetResolution(config.width, config.height, false);
    }
    Engine::RenderServiceSettings render;
    // A name that matches no feature sets no bit, so a misspelt item runs with everything on and
    // reports no error.
    for (std::uint32_t f = 0; f < static_cast<std::uint32_t>(Engine::RenderFeature::Count); ++f)
        if (config.off == Engine::RenderFeatureName(static_cast<Engine::RenderFeature>(f)))
            render.featuresOff |= Engine::RenderFeatureBit(static_cast<Engine::RenderFeature>(f));
    if (config.off == "shadow-pass") render.shadows = false;
    // The one item that adds work instead of leaving it out, so its cost shows with the opposite
    // sign.
    if (config.off == "msaa") render.msaaSamples = 4;
    const Engine::EngineServices services = Engine::AddEngineServices(world, window, !config.windowed, render);
    world.AddService(std::make_unique<Engine::AutoplayService>(*services.input));
    services.render->GetSettings().renderScale = config.renderScale;
    services.render->GetSettings().dynamicResolution = config.dynamicResolution;
    services.render->GetSettings().smoothUpscale = config.smoothUpscale;
    // Applied after the plain settings above, so these values win over renderScale,
    // dynamicResolution and smoothUpscale. A default of 75 percent, for instance, becomes a scale
    // of 0.75.
    if (config.gameDefault) {
        const GameOptions defaults;
        auto& settings = services.render->GetSettings();
        settings.renderScale = static_cast<float>(defaults.renderScalePercent) / 100.0f;
        settings.dynamicResolution =
            DynamicResolutionOn(defaults.dynamicResolution, services.render->IsSoftwareRenderer());
        settings.minRenderScale = DynamicResolutionFloor(defaults.dynamicResolution, settings.renderScale);
        settings.smoothUpscale = true;
    }
    // Any non-empty text other than "low" or "high" selects medium.
    if (!config.quality.empty())
        services.render->GetSettings().quality = config.quality == "low"    ? Engine::RenderQuality::Low
                                                 : config.quality == "high" ? Engine::RenderQuality::High
                                                                            : Engine::RenderQuality::Medium;

    StressLoad stress;
    // Loaded before the clock starts, so reading the stress templates doesn't count as scene
    // loading.
    if (config.stressEnemies > 0 && !stress.Load()) return {{"error", "the stress templates do not load"}};
    const auto loadStart = Clock::now();
    if (!world.Scenes().LoadNow("play")) return {{"error", "the play scene does not load"}};
    const double readSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
    // The first frame starts the scene's components: the navigation mesh is baked (or read
    // from its cache) there, so it counts as loading.
    world.Step(1.0 / 60.0);
    const double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
    // Has to follow the first step, which makes the navigation mesh that soldiers are placed on.
    // It also comes after loadSeconds is taken, so placing them isn't counted as loading.
    const int stressPlaced = config.stressEnemies > 0 ? stress.SpawnEnemies(config.stressEnemies) : 0;

    Engine::FrameProfiler::SetEnabled(true);
    Engine::FrameProfiler::SetGpuPassTiming(config.gpuPassTiming);
    std::vector<double> frameMs;
    std::vector<Engine::FrameProfile> profiles;
    frameMs.reserve(static_cast<std::size_t>(config.frames));
    profiles.reserve(static_cast<std::size_t>(config.frames));
    RenderCounts counts;
    double scaleSum = 0.0;
    const auto runStart = Clock::now();
    // This value stands only when warmup is 0; otherwise each warm-up frame replaces it.
    double cpuStart = CpuSeconds();
    // With 60 warm-up and 600 measured frames, f runs from 0 to 659 and frames 60 to 659 are kept.
    // A quit request ends the loop early, so later means divide by the samples taken, not by
    // config.frames.
    for (int f = 0; f < config.warmup + config.frames && !Engine::Application::IsQuitRequested(); ++f) {
        // This profile is dropped; the one that is kept is taken right after the step.
        Engine::FrameProfiler::TakeFrame();
        if (config.stressEnemies > 0) stress.TopUpBullets();
        // Started after the bullets are topped up, so making them is left out of the frame's
        // milliseconds, though it still counts in cpuMsPerFrame.
        const auto start = Clock::now();
        world.Step(1.0 / 60.0);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        Engine::FrameProfile profile = Engine::FrameProfiler::TakeFrame();
        // Moving the CPU start to the end of each warm-up frame leaves the measured frames alone
        // in the CPU figure.
        if (f < config.warmup) {
            cpuStart = CpuSeconds();
            continue;
        }
        frameMs.push_back(ms);
        scaleSum += services.render->RenderScale();
        profiles.push_back(profile);
        counts.Add(services.render->Stats());
    }
    // Counted from runStart, so unlike the CPU figure it includes the warm-up frames.
    const double wall = std::chrono::duration<double>(Clock::now() - runStart).count();
    const double cpu = CpuSeconds() - cpuStart;
    Engine::FrameProfiler::SetEnabled(false);

    nlohmann::json out = DescribeRun(frameMs, profiles, counts);
    out["mode"] = config.windowed ? "windowed" : "headless";
    out["gpuPassTiming"] = config.gpuPassTiming;
    out["level"] = config.level;
    if (config.stressEnemies > 0) {
        out["stressEnemies"] = config.stressEnemies;
        // Can be lower than the number asked for, since SpawnEnemies gives up after a limited
        // number of tries.
        out["stressEnemiesPlaced"] = stressPlaced;
        out["stressBullets"] = world.FindNodesWithTag("EnemyBullet").size();
    }
    out["resolution"] = std::to_string(config.width) + "x" + std::to_string(config.height);
    // The scale at the end of the run; with dynamic resolution it can differ from the mean on the
    // next line, which is 1.0 when no frame was measured.
    out["renderScale"] = services.render->RenderScale();
    out["meanRenderScale"] = frameMs.empty() ? 1.0 : scaleSum / static_cast<double>(frameMs.size());
    if (config.gameDefault) {
        out["gameDefault"] = true;
        out["dynamicResolution"] = services.render->GetSettings().dynamicResolution;
    }
    if (!config.quality.empty()) out["quality"] = config.quality;
    if (!config.off.empty()) out["off"] = config.off;
    out["loadSeconds"] = loadSeconds;
    out["sceneReadSeconds"] = readSeconds;
    out["wallSeconds"] = wall;
    // Less sensitive to a busy machine than wall times: what a frame costs in CPU time.
    out["cpuMsPerFrame"] = frameMs.empty() ? 0.0 : 1000.0 * cpu / static_cast<double>(frameMs.size());
    out["peakMemoryMB"] = PeakMemoryMb();
    return out;
}

}  // namespace Harnvik::Bench
