#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/FrameTimeHistogram.h"
#include "app/Options.h"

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
