// The scene benchmark: plays fixed bot runs of the busiest levels headless and windowed, each in
// a child process of its own (clean memory figures, a cold and a warm scene load), and prints
// the frame and its phases next to the goals; the same as JSON with --json.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/scene/SceneReport.h"
#include "bench/scene/SceneRun.h"

// Runs in two roles chosen by --child. As parent, main reads the options, pins itself if asked,
// makes a temporary work folder and has RunChild start this same binary once per configuration,
// one after the other. As child, it parses the same options, plays a single run through Child and
// writes the figures to the file named by --out. The parent reads that file back, adds the keys
// that identify the run and collects the results in one JSON report, which is judged, priced and
// printed at the end. Pinning has to come before the first spawn, since children inherit the
// affinity and the environment.
extern char** environ;

namespace {
using Harnvik::Bench::RunConfig;
using nlohmann::json;

// Lists only what a user types. The parser also takes --child, --level, --data-dir, --out,
// --quality, --game-default and --gpu-pass-timing, which RunChild puts on a child's command line.
const char* kUsage = R"(Usage: bench_scene [options]
  --levels L,L     levels to play (default 10,12: the busiest)
  --frames N       measured frames per run (default 600)
  --warmup N       frames played before measuring (default 60)
  --cores N        pin the runs to cores 0..N-1 and give the software renderer N threads
  --first-core K   with --cores N: pin to cores K..K+N-1 instead (two benchmarks side by side)
  --modes M,M      headless, windowed (the 3D view at full scale), default (windowed with the
                   renderer as the game sets it up: dynamic resolution on a software renderer),
                   passes (windowed with each GPU pass finished); default all
  --stress N,N     also headless runs of the stress level: the last level's play scene with N more
                   enemies and 1,000 bullets in flight (e.g. 50,100,200,500)
  --resolution WxH window size (default 1280x720)
  --render-scale S share of the window's size the 3D view is drawn at (0.25 to 1, default 1)
  --dynamic-resolution  let the renderer lower the render scale to hold 60 fps
  --smooth-upscale scale a smaller 3D view up with bilinear filtering (as the game does)
  --qualities Q,Q  one windowed run per graphics quality (low, medium, high) instead of one at
                   the renderer's default
  --costs          instead of the runs above: windowed runs of each level with one item of the
                   renderer left out at a time (the shadow pass, shadow lookups, textures, the
                   terrain's second layer, tone map, fog, hemisphere ambient, corner occlusion,
                   sky, clouds, bone lookups, decals, casings; 4x MSAA turned on), each between
                   two runs with everything, and what each item costs
  --off ITEM       one item left out of every windowed run (the names --costs prints)
  --json FILE      write the report as JSON
)";

// Empty items are skipped, so "10,,12" gives {10, 12} and an empty string gives an empty list. An
// item that does not start with a number makes std::stoi throw, which main's catch turns into a
// message and exit status 2.
std::vector<int> Numbers(const std::string& list) {
    std::vector<int> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(std::stoi(item));
    return out;
}

// Splits like Numbers but keeps the text as it is; checking the words is left to the caller.
std::vector<std::string> Words(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

// Covers cores first to first + cores - 1: cores 4 and first 2 give 2, 3, 4 and 5. Pid 0 means the
// calling process, and children started later inherit the mask. A refused mask is only reported,
// and the benchmark goes on.
void PinToCores(int cores, int first) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = first; c < first + cores; ++c) CPU_SET(c, &set);
    if (sched_setaffinity(0, sizeof(set), &set) != 0) std::perror("bench_scene: sched_setaffinity");
    // Read by the software renderer when it starts, in each child.
    setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 1);
}

/// Runs one configuration in a child process; its figures, or {"error": ...}.
json RunChild(const std::string& self, const RunConfig& c, const std::filesystem::path& work, int index) {
    // The index keeps each run's files apart within the shared work folder, so the caller must
    // pass a new one every time.
    const std::string out = (work / ("run-" + std::to_string(index) + ".json")).string();
    const std::string log = (work / ("run-" + std::to_string(index) + ".log")).string();
    // These options have to match what main parses, because the child goes through the same loop.
    // A new RunConfig field that should reach the child needs an entry here and a branch there.
    std::vector<std::string> args = {self,
                                     "--child",
                                     c.windowed ? "windowed" : "headless",
                                     "--level",
                                     std::to_string(c.level),
                                     "--frames",
                                     std::to_string(c.frames),
                                     "--warmup",
                                     std::to_string(c.warmup),
                                     "--resolution",
                                     std::to_string(c.width) + "x" + std::to_string(c.height),
                                     "--data-dir",
                                     c.dataDir,
                                     "--out",
                                     out};
    // Switches and optional values are passed only when set; otherwise the child keeps RunConfig's
    // own default.
    if (c.gpuPassTiming) args.emplace_back("--gpu-pass-timing");
    if (c.gameDefault) args.emplace_back("--game-default");
    if (!c.quality.empty()) {
        args.emplace_back("--quality");
        args.push_back(c.quality);
    }
    if (c.dynamicResolution) args.emplace_back("--dynamic-resolution");
    if (c.smoothUpscale) args.emplace_back("--smooth-upscale");
    if (!c.off.empty()) {
        args.emplace_back("--off");
        args.push_back(c.off);
    }
    args.emplace_back("--render-scale");
    args.push_back(std::to_string(c.renderScale));
    if (c.stressEnemies > 0) {
        args.emplace_back("--stress");
        args.push_back(std::to_string(c.stressEnemies));
    }
    // The pointers refer to the strings inside args, so args must be complete by now: another
    // push_back could move the strings and leave argv dangling. The closing null pointer is how
    // posix_spawn finds the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added: stdout is opened on the log first, then stderr is made a
    // copy of it. Swapped, stderr would still go to the parent's output, and the error message
    // taken from the log below would miss it.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. With no child started, there is nothing to
    // wait for or read.
    if (spawned != 0) return {{"error", "cannot start a run"}};
    int status = 0;
    // Blocks until the child ends, so runs never overlap and the output file is finished before it
    // is read.
    waitpid(pid, &status, 0);
    std::ifstream in(out);
    // With exceptions turned off, a missing, empty or broken file gives a discarded value, which
    // the next check treats as a failed run.
    json result = json::parse(in, nullptr, false);
    // A run counts only if the child exited by itself, with status 0, and left valid JSON.
    // Otherwise the last non-empty line of its log becomes the error text, and whatever the file
    // held is replaced.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || result.is_discarded()) {
        std::ifstream logIn(log);
        std::string line, last;
        while (std::getline(logIn, line))
            if (!line.empty()) last = line;
        result = {{"error", "run failed: " + last}};
    }
    // Added after the error case too, so a failed run in the report still shows which mode and
    // level it was.
    result["mode"] = c.windowed ? "windowed" : "headless";
    result["gpuPassTiming"] = c.gpuPassTiming;
    if (c.gameDefault) result["gameDefault"] = true;
    result["level"] = c.level;
    if (c.stressEnemies > 0) result["stressEnemies"] = c.stressEnemies;
    if (!c.off.empty()) result["off"] = c.off;
    if (c.costBase) result["costBase"] = true;
    return result;
}

// The file is written even when the run reports an error. The non-zero status is what tells
// RunChild to discard it and quote the log.
int Child(const RunConfig& config, const std::string& out) {
    const json result = Harnvik::Bench::PlayRun(config);
    std::ofstream file(out);
    file << result.dump(1) << "\n";
    return result.contains("error") ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<int> levels = {10, 12};
    std::vector<std::string> modes = {"headless", "windowed", "default", "passes"};
    std::vector<int> stress;
    std::vector<std::string> qualities;
    RunConfig base;
    // Zero means no pinning and leaves LP_NUM_THREADS alone; firstCore has an effect only when
    // cores is above zero.
    int cores = 0;
    int firstCore = 0;
    bool costs = false;
    std::string jsonPath, child, out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // Moves i on to the value, so call it once per option and only after hasValue has been
        // checked. An option that lacks its value falls through to the last branch and is reported
        // as incomplete.
        auto value = [&]() { return std::string(argv[++i]); };
        try {
            if (a == "--help" || a == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (a == "--levels" && hasValue) {
                levels = Numbers(value());
            } else if (a == "--frames" && hasValue) {
                base.frames = std::stoi(value());
            } else if (a == "--warmup" && hasValue) {
                base.warmup = std::stoi(value());
            } else if (a == "--cores" && hasValue) {
                cores = std::stoi(value());
            } else if (a == "--first-core" && hasValue) {
                firstCore = std::stoi(value());
            } else if (a == "--modes" && hasValue) {
                modes = Words(value());
            } else if (a == "--stress" && hasValue) {
                stress = Numbers(value());
            } else if (a == "--resolution" && hasValue) {
                const std::string r = value();
                // For "854x480" the x is at index 3, giving width 854 and height 480. Without an
                // x, the throw ends in the same message as a bad number.
                const auto x = r.find('x');
                if (x == std::string::npos) throw std::invalid_argument(r);
                base.width = std::stoi(r.substr(0, x));
                base.height = std::stoi(r.substr(x + 1));
            } else if (a == "--json" && hasValue) {
                jsonPath = value();
            } else if (a == "--child" && hasValue) {
                child = value();
            } else if (a == "--level" && hasValue) {
                base.level = std::stoi(value());
            } else if (a == "--data-dir" && hasValue) {
                base.dataDir = value();
            } else if (a == "--out" && hasValue) {
                out = value();
            } else if (a == "--render-scale" && hasValue) {
                base.renderScale = std::stof(value());
            } else if (a == "--dynamic-resolution") {
                base.dynamicResolution = true;
            } else if (a == "--smooth-upscale") {
                base.smoothUpscale = true;
            } else if (a == "--qualities" && hasValue) {
                qualities = Words(value());
                for (const std::string& q : qualities)
                    if (q != "low" && q != "medium" && q != "high") {
                        std::fprintf(stderr, "bench_scene: quality '%s' is not low, medium or high\n", q.c_str());
                        return 2;
                    }
            } else if (a == "--quality" && hasValue) {
                base.quality = value();
            } else if (a == "--costs") {
                costs = true;
            } else if (a == "--off" && hasValue) {
                base.off = value();
                // Checked while parsing, so a misspelt item stops the program before any run
                // starts.
                const auto items = Harnvik::Bench::CostItems();
                if (std::find(items.begin(), items.end(), base.off) == items.end()) {
                    std::fprintf(stderr, "bench_scene: '%s' is not an item the renderer can leave out\n",
                                 base.off.c_str());
                    return 2;
                }
            } else if (a == "--game-default") {
                base.gameDefault = true;
            } else if (a == "--gpu-pass-timing") {
                base.gpuPassTiming = true;
            } else {
                std::fprintf(stderr, "bench_scene: unknown or incomplete option '%s'\n%s", a.c_str(), kUsage);
                return 2;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "bench_scene: '%s' needs a number\n", a.c_str());
            return 2;
        }
    }
    // A child leaves here, before the pinning and the work folder, and so never starts children of
    // its own. Any value other than "windowed" plays headless. RunChild passes a single stress
    // number, hence front().
    if (!child.empty()) {
        base.windowed = child == "windowed";
        if (!stress.empty()) base.stressEnemies = stress.front();
        return Child(base, out);
    }
    if (base.frames < 1 || base.warmup < 0 || cores < 0 || firstCore < 0 || base.width < 64 ||
        base.height < 64) {
        std::fprintf(stderr, "bench_scene: frames, warm-up, cores or resolution out of range\n");
        return 2;
    }
    if (cores > 0) PinToCores(cores, firstCore);

    // The link gives the binary's full path, whatever argv[0] or the current folder is;
    // posix_spawn does not search PATH.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Must be a writable array, as mkdtemp replaces the X characters in place with the name it
    // chose.
    char pattern[] = "/tmp/bench-scene-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("bench_scene: mkdtemp");
        return 1;
    }
    const std::filesystem::path work = pattern;
    json report;
    report["machine"] =
        cores > 0 ? std::to_string(cores) + " cores (pinned from core " + std::to_string(firstCore) +
                        ", LP_NUM_THREADS=" + std::to_string(cores) + ")"
                  : "all cores";
    report["frames"] = base.frames;
    report["warmup"] = base.warmup;
    report["runs"] = json::array();
    // The modes serve as a set: their order on the command line does not matter, and a name that
    // is not known adds no run.
    auto has = [&](const char* m) { return std::find(modes.begin(), modes.end(), m) != modes.end(); };
    int index = 0;
    for (int level : levels) {
        // A fresh data folder: the first run builds the navigation mesh (cold load), later ones
        // read its cache (warm load).
        const std::filesystem::path data = work / ("data-" + std::to_string(level));
        std::filesystem::create_directories(data);
        // Copied anew for each level, so changes made for one level do not carry over to the next.
        RunConfig c = base;
        c.level = level;
        c.dataDir = data.string();
        if (costs) {
            // Each item between two runs with everything, so a drift of the machine's load
            // shows in the two and falls out of their mean.
            c.windowed = true;
            c.gpuPassTiming = false;
            // The reference runs need everything on, even if --off was given as well.
            c.off.clear();
            c.costBase = true;
            auto runBase = [&]() {
                std::fprintf(stderr, "bench_scene: level %d windowed, everything on...\n", level);
                report["runs"].push_back(RunChild(self, c, work, index++));
            };
            // With one reference run before the first item and one after each, n items take 2n + 1
            // runs per level: 3 items make 7. Neighbouring items share the reference between them.
            runBase();
            for (const std::string& item : Harnvik::Bench::CostItems()) {
                // Changes go into a copy because runBase captures c by reference and must keep
                // finding the full configuration there.
                RunConfig o = c;
                o.off = item;
                o.costBase = false;
                std::fprintf(stderr, "bench_scene: level %d windowed, %s %s...\n", level, item.c_str(),
                             item == "msaa" ? "on" : "off");
                report["runs"].push_back(RunChild(self, o, work, index++));
                runBase();
            }
            // Cost runs replace the modes for this level; the stress runs after the loop still
            // take place.
            continue;
        }
        struct Kind {
            bool windowed, passes, gameDefault;
        };
        // The order is fixed, with headless first when selected, so that run gets the empty data
        // folder and the cold load.
        std::vector<Kind> runs;
        if (has("headless")) runs.push_back({false, false, false});
        if (has("windowed")) runs.push_back({true, false, false});
        if (has("default")) runs.push_back({true, false, true});
        if (has("passes")) runs.push_back({true, true, false});
        for (auto [windowed, passes, gameDefault] : runs) {
            c.windowed = windowed;
            c.gpuPassTiming = passes;
            c.gameDefault = gameDefault;
            // Only windowed kinds are repeated per quality. With all four modes and --qualities
            // low,high, a level takes 1 headless and 3 x 2 windowed runs, 7 in all. Without the
            // list, the loop runs once with base.quality, and an empty one is not passed on.
            const bool perQuality = windowed && !qualities.empty();
            for (const std::string& q : perQuality ? qualities : std::vector<std::string>{base.quality}) {
                c.quality = q;
                std::fprintf(stderr, "bench_scene: level %d %s%s%s%s...\n", level, windowed ? "windowed" : "headless",
                             passes ? " with pass timing" : "", gameDefault ? " as the game sets it up" : "",
                             q.empty() ? "" : (" " + q).c_str());
                report["runs"].push_back(RunChild(self, c, work, index++));
            }
        }
    }
    for (int enemies : stress) {
        RunConfig c = base;
        // An empty level list, such as from --levels "", falls back to 12.
        c.level = levels.empty() ? 12 : levels.back();
        c.stressEnemies = enemies;
        // All stress runs play the same level and share this folder, so only the first one starts
        // with it empty.
        c.dataDir = (work / "data-stress").string();
        std::filesystem::create_directories(c.dataDir);
        std::fprintf(stderr, "bench_scene: stress %d enemies headless...\n", enemies);
        report["runs"].push_back(RunChild(self, c, work, index++));
    }
    // Both get the report before it is printed and saved, so what they add to it can appear in
    // both outputs.
    Harnvik::Bench::JudgeGoals(report);
    Harnvik::Bench::PriceItems(report);
    Harnvik::Bench::PrintReport(report);
    if (!jsonPath.empty()) {
        std::ofstream file(jsonPath);
        file << report.dump(2) << "\n";
        if (!file) std::fprintf(stderr, "bench_scene: cannot write '%s'\n", jsonPath.c_str());
    }
    // The error_code overload does not throw for file system errors, so a folder that cannot be
    // removed does not change the result.
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    // One failed run does not stop the others, but it makes the exit status 1. Status 2 is kept
    // for a bad command line.
    bool failed = false;
    for (const json& run : report["runs"]) failed = failed || run.contains("error");
    return failed ? 1 : 0;
}
