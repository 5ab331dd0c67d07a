/*
 * Turns frame times and renderer counters into JSON figures, then judges, prices and prints a
 * whole report of runs. Spread and DescribeRun build the figures of one run; JudgeGoals,
 * PriceItems and PrintReport work on the report once its "runs" array is filled. The JSON is the
 * only thing they share: JudgeGoals adds "goals" and PriceItems adds "costs", and PrintReport
 * reads "goals" without testing for it, so judging has to come first. Failed runs carry "error"
 * instead of figures and are passed over in the sums, but still get a line in the printed table.
 */
#include "bench/scene/SceneReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/render/RenderService.h"

namespace Harnvik::Bench {
namespace {
using nlohmann::json;
// The enum's Count entry doubles as the number of phases, and DescribeRun uses the values before
// it as indices into a profile's phases.
constexpr std::size_t kPhaseCount = static_cast<std::size_t>(Engine::FramePhase::Count);

// Picks a value that was really measured, without interpolating; the input must be sorted upwards
// and q above 0. For {1, 2, 3, 4} and 0.5 the index is ceil(2) - 1 = 1, which gives 2 and not 2.5.
// Of 600 frames, 0.99 picks the 594th, leaving six at or above it.
double Quantile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0.0;
    const auto index = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size()))) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

// Reads most keys with a fallback because failed runs are named here too. A stress run ends early
// as, say, "headless stress 200", without its level; a game-default run may read "windowed level
// 12 default (scale 0.75)".
std::string RunName(const json& run) {
    std::string name = run.value("mode", "?");
    if (run.contains("stressEnemies"))
        return name + " stress " + std::to_string(run["stressEnemies"].get<int>());
    name += " level " + std::to_string(run.value("level", 0));
    if (run.value("gameDefault", false)) {
        name += run.value("dynamicResolution", false) ? " default (dyn. scale, mean " : " default (scale ";
        // Four characters keep two decimals by cutting, not rounding: 0.8372 becomes "0.83".
        name += std::to_string(run.value("meanRenderScale", 1.0)).substr(0, 4) + ")";
    } else if (run.value("renderScale", 1.0) < 0.999) {
        name += " scale " + std::to_string(run["renderScale"].get<double>()).substr(0, 4);
    }
    if (run.contains("quality")) name += " " + run["quality"].get<std::string>();
    if (run.contains("off")) {
        const std::string off = run["off"].get<std::string>();
        name += " " + off + (off == "msaa" ? " on" : " off");
    }
    if (run.value("gpuPassTiming", false)) name += " (pass timing)";
    return name;
}

/// A run of --costs: the renderer with an item left out, or a run with everything between them.
bool IsCostRun(const json& run) { return run.contains("off") || run.value("costBase", false); }

/// The runs that match, e.g. every plain windowed run of a level.
std::vector<const json*> Runs(const json& report, const std::string& mode, bool passTiming, bool stress) {
    // The pointers lead into report["runs"], so they hold only while that array is left alone.
    // JudgeGoals stores its goals after its last use of them.
    std::vector<const json*> out;
    for (const json& run : report["runs"]) {
        // Leaving out cost runs also leaves out ordinary runs made with --off, so no goal is
        // judged on a renderer with an item missing.
        if (run.contains("error") || run.value("mode", "") != mode || IsCostRun(run)) continue;
        // Stress runs are told by the key being there, since RunChild writes it only for a count
        // above 0.
        if (run.value("gpuPassTiming", false) != passTiming || run.contains("stressEnemies") != stress)
            continue;
        out.push_back(&run);
    }
    return out;
}

// Only records: the caller has already compared the figure. The target is text for the table, so a
// changed limit has to be changed both there and in the caller's comparison.
void Goal(json& goals, const std::string& name, const std::string& target, double figure,
          const std::string& unit, bool met) {
    goals.push_back({{"goal", name}, {"target", target}, {"figure", figure}, {"unit", unit}, {"met", met}});
}
}  // namespace

// Keeps plain sums and counts the calls; DescribeRun divides by that count, so this should be
// called once per measured frame.
void RenderCounts::Add(const Engine::RenderStats& s) {
    ++frames;
    renderers += s.renderers;
    visible += s.visible;
    batches += s.batches;
    shadowCasters += s.shadowCasters;
    shadowBatches += s.shadowBatches;
    uiQuads += s.uiQuads;
}

// Takes a copy because it sorts, which leaves the caller's frames in the order they were played.
// An empty list gives zeros.
json Spread(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {
        {"median", Quantile(ms, 0.5)}, {"p99", Quantile(ms, 0.99)}, {"worst", ms.empty() ? 0.0 : ms.back()}};
}

// Frame figures come from frameMs, phase figures from profiles and renderer averages from counts,
// each divided by its own length or count. Empty input gives zeros all through.
json DescribeRun(const std::vector<double>& frameMs, const std::vector<Engine::FrameProfile>& profiles,
                 const RenderCounts& counts) {
    json out;
    out["frames"] = frameMs.size();
    out["frame"] = Spread(frameMs);
    const double median = out["frame"]["median"].get<double>();
    // This rate follows the median, while meanFps below follows the total time and so feels slow
    // frames. For frames of 10, 10 and 40 ms, fps is 100 but meanFps is 3000 / 60 = 50.
    out["frame"]["fps"] = median > 0.0 ? 1000.0 / median : 0.0;
    double total = 0.0;
    for (double ms : frameMs) total += ms;
    out["frame"]["meanFps"] = total > 0.0 ? 1000.0 * static_cast<double>(frameMs.size()) / total : 0.0;

    json phases = json::array();
    // Regroups the per-frame profiles by phase. Each phase is ranked by itself, so the medians of
    // the phases need not add up to the median of the frame.
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
        std::vector<double> ms;
        double draws = 0.0, triangles = 0.0;
        for (const auto& profile : profiles) {
            ms.push_back(profile.phases[p].ms);
            draws += profile.phases[p].draws;
            triangles += static_cast<double>(profile.phases[p].triangles);
        }
        json phase = Spread(ms);
        // At least 1, so a run without profiles gives 0 draws and triangles and not a division by
        // zero.
        const double n = std::max<double>(1.0, static_cast<double>(profiles.size()));
        phase["draws"] = draws / n;
        phase["triangles"] = triangles / n;
        phase["phase"] = Engine::FrameProfiler::Name(static_cast<Engine::FramePhase>(p));
        phases.push_back(phase);
    }
    out["phases"] = phases;
    // Same guard as for the phases, here for a run in which no counters were added.
    const double n = std::max(1, counts.frames);
    out["renderer"] = {{"renderers", counts.renderers / n},
                       {"visible", counts.visible / n},
                       {"batches", counts.batches / n},
                       {"shadowCasters", counts.shadowCasters / n},
                       {"shadowBatches", counts.shadowBatches / n},
                       {"uiQuads", counts.uiQuads / n}};
    return out;
}

// Works on successful runs without pass timing. Which runs are there decides which goals appear: a
// mode that was not played adds no rows, not failed ones.
void JudgeGoals(json& report) {
    json goals = json::array();
    // Game-default runs are among these, as Runs does not tell them apart; the label built below
    // does, as in "(level 12, high, full scale)". A reduced scale outside the game default gets no
    // note.
    for (const json* run : Runs(report, "windowed", false, false)) {
        std::string quality = run->contains("quality") ? ", " + (*run)["quality"].get<std::string>() : "";
        if (run->value("gameDefault", false)) quality += ", game default";
        else if (run->value("meanRenderScale", 1.0) > 0.999) quality += ", full scale";
        const std::string level = " (level " + std::to_string(run->value("level", 0)) + quality + ")";
        const json& f = (*run)["frame"];
        // 60 fps is a median of about 16.7 ms. The 20 ms limit below is on the 99th percentile, so
        // in a run of 600 frames six may take longer and the goal is still met.
        Goal(goals, "windowed fps, median" + level, ">= 60", f["fps"].get<double>(), "fps",
             f["fps"].get<double>() >= 60.0);
        Goal(goals, "windowed frame, 99th percentile" + level, "<= 20", f["p99"].get<double>(), "ms",
             f["p99"].get<double>() <= 20.0);
        Goal(goals, "peak memory, windowed" + level, "<= 200", (*run)["peakMemoryMB"].get<double>(), "MB",
             (*run)["peakMemoryMB"].get<double>() <= 200.0);
        // Counted as warm because the headless run of the level, when played, comes earlier and
        // uses the same data folder.
        Goal(goals, "play scene load, warm" + level, "<= 0.3", (*run)["loadSeconds"].get<double>(), "s",
             (*run)["loadSeconds"].get<double>() <= 0.3);
    }
    for (const json* run : Runs(report, "headless", false, false)) {
        const std::string level = " (level " + std::to_string(run->value("level", 0)) + ")";
        const double median = (*run)["frame"]["median"].get<double>();
        Goal(goals, "headless frame, median" + level, "<= 0.5", median, "ms", median <= 0.5);
        // The headless run is the first on its level's data folder, so its load is the one held to
        // the looser cold limit.
        Goal(goals, "play scene load, cold" + level, "<= 1", (*run)["loadSeconds"].get<double>(), "s",
             (*run)["loadSeconds"].get<double>() <= 1.0);
    }
    // Linear in the enemy count: each count's extra frame time over the plain level, per extra
    // enemy, stays near the same figure (within half of the first count's either way).
    const auto plainMedian = [&](int level) -> std::optional<double> {
        // The first plain headless run of the level is the baseline. Without one, for example when
        // --modes leaves headless out, the result is empty and the slope goals are skipped.
        for (const json* run : Runs(report, "headless", false, false))
            if (run->value("level", 0) == level) return (*run)["frame"]["median"].get<double>();
        return std::nullopt;
    };
    // Set by the first stress count in the order given, which becomes the yardstick for the later
    // ones; a positive first slope meets its own goal.
    std::optional<double> firstSlope;
    for (const json* run : Runs(report, "headless", false, true)) {
        const int enemies = (*run)["stressEnemies"].get<int>();
        const double median = (*run)["frame"]["median"].get<double>();
        if (enemies == 500)
            Goal(goals, "stress 500 enemies + 1,000 bullets, headless median", "<= 8", median, "ms",
                 median <= 8.0);
        const std::optional<double> plain = plainMedian(run->value("level", 0));
        if (!plain || enemies <= 0) continue;
        // Times 1000 turns ms into us. With a plain median of 0.30 ms, 100 enemies at 0.50 ms give
        // 2 us each and 200 at 0.80 ms give 2.5 us, which is inside the allowed 1 to 3.
        const double slope = 1000.0 * (median - *plain) / enemies;
        if (!firstSlope) firstSlope = slope;
        Goal(goals, "stress " + std::to_string(enemies) + ": us per extra enemy", "linear", slope, "us",
             slope <= *firstSlope * 1.5 && slope >= *firstSlope * 0.5);
    }
    report["goals"] = goals;
}

// Finds neighbours by position, so the runs must still be in the order in which main made them.
// Reports without cost runs get an empty list.
void PriceItems(json& report) {
    json costs = json::array();
    const json& runs = report["runs"];
    // Starts at the second run and stops before the last, as both neighbours are read. Writing i +
    // 1 < size() also holds for an empty list, where size() - 1 would wrap round.
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        const json& run = runs[i];
        if (!run.contains("off") || run.contains("error")) continue;
        const json& before = runs[i - 1];
        const json& after = runs[i + 1];
        // An ordinary run with --off has no such neighbours and is not priced. A failed base run
        // takes out the items on both sides of it.
        if (!before.value("costBase", false) || !after.value("costBase", false) || before.contains("error") ||
            after.contains("error"))
            continue;
        // Bases of 10.0 and 10.4 ms give 10.2; a run at 9.0 ms without the item then puts its cost
        // at 1.2 ms.
        const double with = 0.5 * (before["frame"]["median"].get<double>() + after["frame"]["median"].get<double>());
        const double cpuWith = 0.5 * (before.value("cpuMsPerFrame", 0.0) + after.value("cpuMsPerFrame", 0.0));
        const double without = run["frame"]["median"].get<double>();
        const double cpuWithout = run.value("cpuMsPerFrame", 0.0);
        // "msaa" is the one item a player's renderer leaves off: its run adds it.
        const double sign = run["off"].get<std::string>() == "msaa" ? -1.0 : 1.0;
        costs.push_back({{"level", run.value("level", 0)},
                         {"item", run["off"]},
                         {"medianWith", with},
                         {"medianWithout", without},
                         {"cost", sign * (with - without)},
                         {"cpuWith", cpuWith},
                         {"cpuWithout", cpuWithout},
                         {"cpuCost", sign * (cpuWith - cpuWithout)}});
    }
    report["costs"] = costs;
}

// Only reads the report. The column widths in each header line are repeated in the format of its
// rows, so change the two together.
void PrintReport(const json& report) {
    std::printf("\nScene benchmark: %s, %d frames per run after %d warm-up frames, 1/60 s steps\n",
                report.value("machine", "").c_str(), report.value("frames", 0), report.value("warmup", 0));
    std::printf("\n%-50s %8s %8s %8s %8s %8s %8s %9s %8s\n", "run", "median", "p99", "worst", "fps",
                "mean fps", "cpu ms", "memory MB", "load s");
    for (const json& run : report["runs"]) {
        // A failed run has no "frame" to read, so its name and reason take the place of the
        // figures.
        if (run.contains("error")) {
            std::printf("%-50s error: %s\n", RunName(run).c_str(), run["error"].get<std::string>().c_str());
            continue;
        }
        const json& f = run["frame"];
        std::printf("%-50s %8.3f %8.3f %8.3f %8.1f %8.1f %8.2f %9.1f %8.3f\n", RunName(run).c_str(),
                    f["median"].get<double>(), f["p99"].get<double>(), f["worst"].get<double>(),
                    f["fps"].get<double>(), f["meanFps"].get<double>(), run.value("cpuMsPerFrame", 0.0),
                    run["peakMemoryMB"].get<double>(), run["loadSeconds"].get<double>());
    }
    for (const json& run : report["runs"]) {
        // Cost runs appear in the first table and the cost table, but get no phase table.
        if (run.contains("error") || IsCostRun(run)) continue;
        const json& r = run["renderer"];
        std::printf(
            "\n%s: ms per frame by phase (renderers %.0f, visible %.0f, batches %.0f, shadow casters "
            "%.0f, shadow batches %.0f)\n",
            RunName(run).c_str(), r["renderers"].get<double>(), r["visible"].get<double>(),
            r["batches"].get<double>(), r["shadowCasters"].get<double>(), r["shadowBatches"].get<double>());
        std::printf("  %-16s %8s %8s %8s %8s %10s\n", "phase", "median", "p99", "worst", "draws",
                    "triangles");
        for (const json& phase : run["phases"]) {
            const std::string name = phase["phase"].get<std::string>();
            // Drops a phase that took no time in the slowest frame and drew nothing on average,
            // which means it was idle for the whole run.
            if (phase["worst"].get<double>() <= 0.0 && phase["draws"].get<double>() <= 0.0) continue;
            std::printf("  %-16s %8.3f %8.3f %8.3f %8.1f %10.0f\n", name.c_str(),
                        phase["median"].get<double>(), phase["p99"].get<double>(),
                        phase["worst"].get<double>(), phase["draws"].get<double>(),
                        phase["triangles"].get<double>());
        }
    }
    // PriceItems stores an empty list when there was nothing to price, and the whole section is
    // then left out.
    if (report.contains("costs") && !report["costs"].empty()) {
        std::printf("\nWhat each item costs (ms per frame; the run without it against the mean of the runs with\n"
                    "everything just before and after; msaa: the cost of turning 4x on)\n");
        std::printf("  %-6s %-16s %12s %12s %10s %12s %12s %10s\n", "level", "item", "median with",
                    "median w/o", "cost", "cpu with", "cpu w/o", "cpu cost");
        for (const json& c : report["costs"])
            std::printf("  %-6d %-16s %12.2f %12.2f %10.2f %12.2f %12.2f %10.2f\n", c["level"].get<int>(),
                        c["item"].get<std::string>().c_str(), c["medianWith"].get<double>(),
                        c["medianWithout"].get<double>(), c["cost"].get<double>(), c["cpuWith"].get<double>(),
                        c["cpuWithout"].get<double>(), c["cpuCost"].get<double>());
    }
    std::printf("\nGoals (the frame rate against the peer is compared outside this benchmark)\n");
    std::printf("  %-66s %-20s %10s  %s\n", "goal", "target", "figure", "met");
    // Shows the verdicts as JudgeGoals stored them, without comparing again, so the table and the
    // JSON cannot disagree.
    for (const json& g : report["goals"])
        std::printf("  %-66s %-20s %10.3f  %s\n", (g["goal"].get<std::string>()).c_str(),
                    (g["target"].get<std::string>() + " " + g["unit"].get<std::string>()).c_str(),
                    g["figure"].get<double>(), g["met"].get<bool>() ? "yes" : "NO");
}

}  // namespace Harnvik::Bench
