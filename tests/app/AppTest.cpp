#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/ApplyOptions.h"
#include "app/FrameTimeHistogram.h"
#include "app/Options.h"
#include "game/menus/OptionsStore.h"
#include "tests/support/TempDataFolder.h"

namespace {

using Harnvik::FrameTimeHistogram;
using Harnvik::Options;

// The summary's median and worst frame match the exact ones of the frames counted, in memory that
// does not grow with the run (it used to keep 8 bytes for every frame).
TEST(FrameTimeHistogram, MedianAndWorstMatchTheExactFigures) {
    std::mt19937 random(7);
    const std::vector<std::vector<double>> runs = {
        {16.7},
        {1.0, 2.0, 3.0},
        {0.0, -1.0, 250.0, 12.34, 12.35},
        [&] {
            std::vector<double> ms(100000);
            std::lognormal_distribution<double> frame(2.5, 0.6);
            for (double& m : ms) m = frame(random);
            ms[5] = 20000.0;  // one long hitch
            return ms;
        }(),
    };
    for (const std::vector<double>& run : runs) {
        FrameTimeHistogram histogram;
        for (const double ms : run) histogram.Add(ms);
        std::vector<double> sorted = run;
        for (double& m : sorted) m = std::max(m, 0.0);
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        EXPECT_EQ(histogram.Count(), run.size());
        EXPECT_EQ(histogram.Worst(), sorted.back());
        EXPECT_NEAR(histogram.Median(), median, median < 100.0 ? 0.005 + 1e-9 : 0.5 + 1e-9);
    }
    EXPECT_EQ(FrameTimeHistogram().Median(), 0.0);
    static_assert(sizeof(FrameTimeHistogram) < 100 * 1024);
}

TEST(Options, EmptyDataDirIsRefused) {
    std::string error;
    EXPECT_FALSE(Harnvik::ParseOptions({"--data-dir", ""}, error));
    EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;
    error.clear();
    const auto options = Harnvik::ParseOptions({"--data-dir", "saves"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->dataDir, "saves");
}

// Output files are checked before the run: each unwritable place is one line naming the flag.
TEST(Options, UnwritableOutputsAreFoundBeforeTheRun) {
    const auto dir = std::filesystem::temp_directory_path() / ("harnvik-app-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "file") << "x";
    struct Case {
        std::string path;
        bool writable;
    };
    const Case cases[] = {
        {(dir / "new.json").string(), true},
        {(dir / "file").string(), true},
        {dir.string(), false},
        {(dir / "missing" / "out.png").string(), false},
        {(dir / "file" / "out.png").string(), false},
    };
    for (const Case& c : cases) {
        for (const char* flag : {"--dump-state", "--screenshot", "--record"}) {
            SCOPED_TRACE(std::string(flag) + " " + c.path);
            std::string error;
            const auto options = Harnvik::ParseOptions({flag, c.path}, error);
            ASSERT_TRUE(options);
            EXPECT_EQ(Harnvik::CheckOutputPaths(*options, error), c.writable);
            if (!c.writable) {
                EXPECT_NE(error.find(flag), std::string::npos) << error;
                EXPECT_NE(error.find(c.path), std::string::npos) << error;
            }
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "new.json"));  // checking creates nothing
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {
// The options file as a player left it, loaded as at start.
Harnvik::GameOptions LoadOptions(const TestSupport::TempDataFolder& data, const std::string& json) {
    std::ofstream(data.Path() / "options.json") << json;
    EXPECT_EQ(Harnvik::OptionsStore::Load(), Harnvik::OptionsStore::LoadResult::Loaded);
    Harnvik::GameOptions loaded = Harnvik::OptionsStore::Current();
    Harnvik::OptionsStore::ResetForTests();
    return loaded;
}
}  // namespace

// Each graphics option of the file reaches the window, the renderer and the main loop at start.
TEST(StartSettings, TheOptionsFileIsAppliedAtStart) {
    TestSupport::TempDataFolder data;
    std::string error;
    const Options plain = *Harnvik::ParseOptions({}, error);

    auto start = Harnvik::MakeStartSettings(
        LoadOptions(data, R"({"width": 1600, "height": 900, "displayMode": "fullscreen", "vsync": false,
                              "frameCap": 144, "shadowQuality": "off", "renderScalePercent": 50,
                              "masterVolume": 25})"),
        plain);
    EXPECT_EQ(start.window.width, 1600);
    EXPECT_EQ(start.window.height, 900);
    EXPECT_TRUE(start.window.fullscreen);
    EXPECT_FALSE(start.window.vsync);
    EXPECT_EQ(start.frameCap, 144);
    EXPECT_FALSE(start.render.shadows);
    EXPECT_FLOAT_EQ(start.render.renderScale, 0.5f);
    EXPECT_FLOAT_EQ(start.masterVolume, 0.25f);

    start =
        Harnvik::MakeStartSettings(LoadOptions(data, R"({"shadowQuality": "low", "frameCap": 0})"), plain);
    EXPECT_TRUE(start.render.shadows);
    EXPECT_EQ(start.render.shadowMapSize, 512);
    EXPECT_EQ(start.frameCap, 0);
    EXPECT_TRUE(start.window.vsync);
    EXPECT_FALSE(start.window.fullscreen);

    // Defaults are the game's fixed behaviour before there were options.
    start = Harnvik::MakeStartSettings(Harnvik::GameOptions{}, plain);
    const Engine::RenderServiceSettings renderer;
    EXPECT_EQ(start.window.width, 1280);
    EXPECT_EQ(start.window.height, 720);
    EXPECT_EQ(start.frameCap, 60);
    EXPECT_TRUE(start.render.shadows);
    EXPECT_EQ(start.render.shadowMapSize, renderer.shadowMapSize);
    EXPECT_EQ(start.render.shadowDistance, renderer.shadowDistance);
    EXPECT_EQ(start.render.renderScale, 1.0f);
}

TEST(StartSettings, TheCommandLineWinsOverTheOptionsFile) {
    Harnvik::GameOptions options;
    options.width = 1600;
    options.height = 900;
    options.displayMode = Harnvik::DisplayMode::Borderless;
    std::string error;
    auto start = Harnvik::MakeStartSettings(
        options, *Harnvik::ParseOptions({"--resolution=800x600", "--windowed"}, error));
    EXPECT_EQ(start.window.width, 800);
    EXPECT_EQ(start.window.height, 600);
    EXPECT_FALSE(start.window.fullscreen);
    options.displayMode = Harnvik::DisplayMode::Window;
    start = Harnvik::MakeStartSettings(options, *Harnvik::ParseOptions({"--fullscreen"}, error));
    EXPECT_TRUE(start.window.fullscreen);
    EXPECT_EQ(start.window.width, 1600);
}

// "--flag=value" means "--flag value"; flags without a value refuse one.
TEST(Options, ValuesAfterAnEqualsSign) {
    std::string error;
    const auto options = Harnvik::ParseOptions(
        {"--frames=600", "--level=3", "--log-file=run.log", "--data-dir", "a=b", "--version", "--seed=7"},
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->frames, 600);
    EXPECT_EQ(options->level, 3);
    EXPECT_EQ(options->logFile, "run.log");
    EXPECT_EQ(options->dataDir, "a=b");
    EXPECT_TRUE(options->version);
    EXPECT_EQ(options->seed, 7u);
    EXPECT_FALSE(options->resolutionGiven);

    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--headless=1"}, "--headless takes no value, got '1'"},
        {{"--frames="}, "--frames wants a whole number of frames, got ''"},
        {{"--fullscreen", "--windowed"}, "--fullscreen and --windowed ask for opposite things; give one"},
        {{"--nope=3"}, "unknown flag '--nope' (see --help)"},
    };
    for (const auto& [args, message] : refused) {
        error.clear();
        EXPECT_FALSE(Harnvik::ParseOptions(args, error));
        EXPECT_EQ(error, message);
    }
}
