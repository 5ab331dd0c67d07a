/*
 * Checks whole-file operations on a real folder: atomic replacement, reading, deleting and moving
 * a bad file aside. Most checks look at three things together: the returned result, the names left
 * in the folder, and the error lines caught by a LogCapture. Injected faults stop a write at a
 * chosen step to show what remains on disk.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/core/Log.h"
#include "platform/store/FileIO.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

using Engine::File;
using Engine::LogCapture;
using StoreTest::Bytes;
using StoreTest::Listing;
using StoreTest::ReadText;
using StoreTest::WriteText;

namespace fs = std::filesystem;
using FileTest = StoreTest::StoreFixture;

TEST_F(FileTest, AtomicWriteCreatesReplacesAndLeavesNoTemporaryFile) {
    const std::string path = (Dir() / "data.bin").string();
    // Five bytes with a zero in the middle and an invalid UTF-8 byte, so treating the data as a C
    // string or as text would change it.
    const std::string binary("a\0b\xff\n", 5);

    LogCapture log;
    ASSERT_TRUE(File::WriteAllBytesAtomic(path, Bytes(binary)));
    EXPECT_TRUE(File::Exists(path));
    EXPECT_EQ(File::ReadAllBytes(path), Bytes(binary));

    ASSERT_TRUE(File::WriteAllBytesAtomic(path, Bytes("shorter")));
    EXPECT_EQ(ReadText(path), "shorter");

    // An empty write still leaves a file. Reading it gives an empty vector, which is different
    // from the nullopt of a failed read.
    ASSERT_TRUE(File::WriteAllBytesAtomic(path, {}));
    EXPECT_EQ(File::ReadAllBytes(path), std::vector<std::uint8_t>{});

    EXPECT_EQ(Listing(Dir()), std::set<std::string>{"data.bin"});
    EXPECT_TRUE(log.Errors().empty());
}

// Whatever step of the write fails, the old file keeps its bytes (or stays absent), the
// temporary file is cleaned up and one error line names the file.
TEST_F(FileTest, InterruptedWriteKeepsTheOldFileWhole) {
    struct Case {
        File::WriteFault fault;
        bool oldFileExists;
    };
    // Three faults, each with and without an existing file, make the six rows.
    const Case cases[] = {
        {File::WriteFault::CreateTemp, true},   {File::WriteFault::WriteData, true},
        {File::WriteFault::BeforeRename, true}, {File::WriteFault::CreateTemp, false},
        {File::WriteFault::WriteData, false},   {File::WriteFault::BeforeRename, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "fault " << static_cast<int>(c.fault) << ", old file " << c.oldFileExists);
        const std::string path = (Dir() / "settings.bin").string();
        // The fault from the previous row has to be cleared first, or it could break the write
        // that prepares the old file below.
        File::InjectWriteFaultForTests(File::WriteFault::None);
        File::Delete(path);
        const std::string old = "old settings, complete";
        if (c.oldFileExists) {
            ASSERT_TRUE(File::WriteAllBytesAtomic(path, Bytes(old)));
        }

        File::InjectWriteFaultForTests(c.fault);
        // The capture starts after the preparation, so the single error counted below belongs to
        // the faulted write.
        LogCapture log;
        EXPECT_FALSE(File::WriteAllBytesAtomic(path, Bytes("new settings that never land on the disk")));

        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(path), std::string::npos) << log.Errors()[0];
        if (c.oldFileExists) {
            EXPECT_EQ(ReadText(path), old);
            EXPECT_EQ(Listing(Dir()), std::set<std::string>{"settings.bin"});
        } else {
            // With no old file the folder must end up empty: neither a partial target nor a
            // temporary file may remain.
            EXPECT_TRUE(Listing(Dir()).empty());
        }
    }
}

TEST_F(FileTest, FailuresReturnAResultAndOneErrorLine) {
    const std::string missingFolderFile = (Dir() / "no-such-folder" / "x.bin").string();
    const std::string missingFile = (Dir() / "missing.bin").string();
    const std::string folder = Dir().string();

    {
        LogCapture log;
        EXPECT_FALSE(File::WriteAllBytesAtomic(missingFolderFile, Bytes("x")));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.Contains(missingFolderFile));
    }
    {
        LogCapture log;
        EXPECT_FALSE(File::Exists(missingFile));
        EXPECT_EQ(File::ReadAllBytes(missingFile), std::nullopt);
        // Two calls were made but only the read counts as an error; asking whether a missing file
        // exists stays silent.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.Contains(missingFile));
    }
    {
        LogCapture log;
        EXPECT_TRUE(File::Exists(folder));
        EXPECT_EQ(File::ReadAllBytes(folder), std::nullopt);  // A folder is not a readable file.
        EXPECT_FALSE(File::Delete(folder));
        // One line each for the refused read and the refused delete. Exists adds none and is true
        // for a folder.
        EXPECT_EQ(log.Errors().size(), 2u);
        EXPECT_TRUE(fs::is_directory(folder));
    }
    {
        LogCapture log;
        EXPECT_FALSE(File::SetAside(missingFile));
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

TEST_F(FileTest, DeleteIsTrueWhenNothingIsLeft) {
    const std::string path = (Dir() / "gone.bin").string();
    WriteText(path, "x");
    LogCapture log;
    EXPECT_TRUE(File::Delete(path));
    EXPECT_FALSE(File::Exists(path));
    // The second delete finds nothing and still succeeds, so callers need not check for the file
    // first.
    EXPECT_TRUE(File::Delete(path));
    EXPECT_TRUE(log.Errors().empty());
}

// Two bad files set aside within the same second must both survive under distinct names.
TEST_F(FileTest, SetAsideKeepsEveryCorruptCopy) {
    const std::string path = (Dir() / "prefs.json").string();
    // The name carries a UTC-style time to the second, such as 20240131T120000Z, and the optional
    // -N part is what keeps names apart within one second.
    const std::regex name(R"(prefs\.json\.corrupt-\d{8}T\d{6}Z(-\d+)?)");

    std::set<std::string> asideNames;
    for (const std::string bytes : {"first broken", "second broken", "third broken"}) {
        WriteText(path, bytes);
        std::string aside;
        LogCapture log;
        ASSERT_TRUE(File::SetAside(path, &aside));
        // This checks all lines, not just errors: a successful move logs nothing and leaves the
        // reporting to its caller.
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_FALSE(File::Exists(path));
        const fs::path asidePath(aside);
        EXPECT_EQ(asidePath.parent_path(), Dir());
        EXPECT_TRUE(std::regex_match(asidePath.filename().string(), name)) << aside;
        EXPECT_EQ(ReadText(aside), bytes);
        asideNames.insert(asidePath.filename().string());
    }
    // Fewer than three names would mean that one copy had replaced another. Comparing the listing
    // then shows that all three are still in the folder.
    EXPECT_EQ(asideNames.size(), 3u);
    EXPECT_EQ(Listing(Dir()), asideNames);
}

}  // namespace
