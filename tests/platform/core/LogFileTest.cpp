/*
 * Writes real log files into a temporary folder and checks how they are rotated, both when a new
 * run opens the log and when a file fills up. The fixture gives each test a folder of its own and
 * deletes it afterwards, so counting the files there shows exactly what the log left behind.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/LogFile.h"

namespace {

namespace fs = std::filesystem;
using Engine::Log;
using Engine::LogFile;

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "harnvik-logfile-XXXXXX").string();
        // Replaces the X characters in place, so the real folder name is known only after this
        // call and _dir is set from the changed string.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
    }
    void TearDown() override { fs::remove_all(_dir); }
    // A missing file reads as an empty string, the same as an empty one.
    std::string Read(const std::string& name) const {
        std::ifstream in(_dir / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int Files() const {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(_dir)) ++n;
        return n;
    }
    fs::path _dir;
};

// Each run starts a fresh file; the last `keep` runs stay, newest first, and older ones go.
TEST_F(LogFileTest, EachRunRotatesTheEarlierOnes) {
    for (int run = 1; run <= 5; ++run) {
        // Lives for one pass of the loop, so a run's file is closed before the next run opens and
        // rotates it.
        LogFile file;
        std::string error;
        // Keeps two older files. The limit of 1 << 20 bytes is far above what is written, so only
        // Open rotates here.
        ASSERT_TRUE(file.Open(_dir, "game", {2, 1 << 20}, error)) << error;
        file.Write({Log::Level::Info, "run " + std::to_string(run)});
        file.Write({Log::Level::Error, "bad " + std::to_string(run)});
    }
    EXPECT_EQ(Read("game.log"), "run 5\nerror: bad 5\n");
    EXPECT_EQ(Read("game.1.log"), "run 4\nerror: bad 4\n");
    EXPECT_EQ(Read("game.2.log"), "run 3\nerror: bad 3\n");
    // The current file plus the two kept; runs 1 and 2 are gone.
    EXPECT_EQ(Files(), 3);
}

// A long run cannot fill the disk: a full file is rotated while writing, within the same count.
TEST_F(LogFileTest, AFullFileIsRotatedWhileWriting) {
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.Open(_dir, "game", {3, 100}, error)) << error;
    const std::string line(29, 'x');  // 30 bytes with its newline: three fit in 100
    // 40 lines of 30 bytes are 1200 bytes, far more than the four files of 100 bytes can hold, so
    // older files must be dropped on the way.
    for (int i = 0; i < 40; ++i) file.Write({Log::Level::Info, line});
    file.Write({Log::Level::Info, "last"});
    EXPECT_EQ(Files(), 4);
    for (const auto& entry : fs::directory_iterator(_dir))
        EXPECT_LE(fs::file_size(entry), 100u) << entry.path();
    // Only the tail is compared: 13 full files take 39 lines, so the fortieth stands before "last"
    // in the current file.
    EXPECT_EQ(Read("game.log").substr(Read("game.log").size() - 5), "last\n");
    // Three lines of 30 bytes; a fourth would make 120 and pass the limit.
    EXPECT_EQ(Read("game.1.log").size(), 90u);
}

TEST_F(LogFileTest, AFolderThatCannotBeWrittenIsOneErrorAndNoFile) {
    LogFile file;
    std::string error;
    EXPECT_FALSE(file.Open(_dir / "missing", "game", {}, error));
    EXPECT_FALSE(file.IsOpen());
    // The message has to name the full path of the file that could not be opened.
    EXPECT_NE(error.find((_dir / "missing" / "game.log").string()), std::string::npos) << error;
    file.Write({Log::Level::Info, "goes nowhere"});  // harmless
}

}  // namespace
