/*
 * Tests the key-value settings store from its in-memory state to its JSON file and back. Setters
 * change memory and mark it dirty, Save or FlushIfDirty writes the file, and ResetForTests drops
 * the memory so that the next access loads from disk again. Most tests follow that cycle and then
 * compare values, folder contents and error lines. Further cases cover failing writes, unusable
 * files and other processes writing to the same folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <regex>

#include "platform/core/Log.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Engine::File;
using Engine::LogCapture;
using Engine::PlayerPrefs;
using Engine::PrefEntry;
using StoreTest::Listing;
using StoreTest::ReadText;
using StoreTest::WriteText;

using PlayerPrefsTest = StoreTest::StoreFixture;

// Compares two snapshots value by value; floats by bits so NaN and -0 count.
void ExpectSameEntries(const std::vector<PrefEntry>& actual, const std::vector<PrefEntry>& expected) {
    // A fatal check returns from this helper only, which is enough to keep the loop from indexing
    // past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t n = 0; n < actual.size(); ++n) {
        SCOPED_TRACE(expected[n].key);
        EXPECT_EQ(actual[n].key, expected[n].key);
        // The kinds must agree before the switch, since it picks the one value field to compare
        // from the expected kind.
        ASSERT_EQ(actual[n].kind, expected[n].kind);
        switch (expected[n].kind) {
            case PrefEntry::Kind::Int:
                EXPECT_EQ(actual[n].i, expected[n].i);
                break;
            case PrefEntry::Kind::Float:
                EXPECT_EQ(std::bit_cast<std::uint32_t>(actual[n].f),
                          std::bit_cast<std::uint32_t>(expected[n].f));
                break;
            case PrefEntry::Kind::String:
                EXPECT_EQ(actual[n].s, expected[n].s);
                break;
        }
    }
}

TEST_F(PlayerPrefsTest, FreshInstallReadsDefaultsAndWritesNothing) {
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("WeaponIndex", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("UnlockedLevel"), "");
    EXPECT_EQ(PlayerPrefs::GetFloat("Missing", 2.5f), 2.5f);
    EXPECT_FALSE(PlayerPrefs::HasKey("CurrentLevel"));
    EXPECT_TRUE(PlayerPrefs::Keys().empty());
    // Looking up missing keys must not make the store dirty, so this flush has nothing to write
    // and the folder stays empty.
    PlayerPrefs::FlushIfDirty();
    EXPECT_TRUE(Listing(Dir()).empty());
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PlayerPrefsTest, ValuesSurviveAReload) {
    PlayerPrefs::SetString("CurrentLevel", "12");
    PlayerPrefs::SetString("Empty", "");
    PlayerPrefs::SetString("Text", "Größe ✓ \"quoted\"\n\\");
    PlayerPrefs::SetString("we\"ird\nkey ✓", "x");
    PlayerPrefs::SetInt("WeaponIndex", 0);
    PlayerPrefs::SetInt("Min", std::numeric_limits<int>::min());
    PlayerPrefs::SetInt("Max", std::numeric_limits<int>::max());
    PlayerPrefs::SetFloat("Tenth", 0.1f);
    PlayerPrefs::SetFloat("Whole", 30.0f);  // must come back a float, not an int
    PlayerPrefs::SetFloat("NegativeZero", -0.0f);
    PlayerPrefs::SetFloat("Denormal", std::numeric_limits<float>::denorm_min());
    PlayerPrefs::SetFloat("Largest", std::numeric_limits<float>::max());
    // JSON has no number for infinity or NaN, so these values need another spelling in the file to
    // survive.
    PlayerPrefs::SetFloat("Infinity", -std::numeric_limits<float>::infinity());
    PlayerPrefs::SetFloat("NaN", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetInt("Replaced", 5);
    PlayerPrefs::SetString("Replaced", "five");  // a new type replaces the old value
    PlayerPrefs::SetInt("Deleted", 1);
    PlayerPrefs::DeleteKey("Deleted");
    // The snapshot is taken before the save and later compared with the reloaded store, so it
    // serves as the expected result for each kind of value.
    const std::vector<PrefEntry> before = PlayerPrefs::Keys();

    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Save());
    // Without this the checks below would read the values still in memory and prove nothing about
    // the file.
    PlayerPrefs::ResetForTests();

    const std::vector<PrefEntry> after = PlayerPrefs::Keys();  // loads lazily
    ExpectSameEntries(after, before);
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end(),
                               [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; }));
    EXPECT_EQ(PlayerPrefs::GetString("CurrentLevel"), "12");
    EXPECT_TRUE(PlayerPrefs::HasKey("Empty"));
    EXPECT_EQ(PlayerPrefs::GetString("Replaced"), "five");
    // The key exists but now holds a string, so the int read falls back to -7 and not to the old
    // 5.
    EXPECT_EQ(PlayerPrefs::GetInt("Replaced", -7), -7);
    EXPECT_FALSE(PlayerPrefs::HasKey("Deleted"));
    EXPECT_EQ(PlayerPrefs::GetInt("WeaponIndex", -1), 0);
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("NaN")));
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    EXPECT_TRUE(log.Errors().empty());
}

// Reading a key as another type gives the caller's default; there is no conversion.
TEST_F(PlayerPrefsTest, ReadingAnotherTypeReturnsTheDefault) {
    PlayerPrefs::SetInt("Int", 3);
    PlayerPrefs::SetFloat("Float", 3.0f);
    PlayerPrefs::SetString("String", "3");
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // The number 3 is stored as three types, and each row matches in one column only. Even int 3
    // read as a float gives -1, and the text \"3\" is not parsed.
    const Case cases[] = {
        {"Int", 3, -1.0f, "default"},
        {"Float", -1, 3.0f, "default"},
        {"String", -1, -1.0f, "3"},
        {"Missing", -1, -1.0f, "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "default"), c.asString);
    }
}

// The engine flushes at the end of every frame; only a real change may reach the disk. Each
// write shows as the file replaced.
TEST_F(PlayerPrefsTest, FlushIfDirtyWritesOnlyWhenSomethingChanged) {
    // The field writes states both whether the action must leave the store dirty and whether the
    // following flush must replace the file.
    struct Step {
        const char* what;
        std::function<void()> action;
        bool writes;
    };
    // The steps share one store and build on each other, so their order matters. Setting A to 1
    // again is no change, while 2 to 2.0f is one because the type differs. A repeated NaN must
    // count as the same value although NaN never compares equal to itself.
    const Step steps[] = {
        {"nothing", [] {}, false},
        {"set a new key", [] { PlayerPrefs::SetInt("A", 1); }, true},
        {"nothing after a write", [] {}, false},
        {"set the same value", [] { PlayerPrefs::SetInt("A", 1); }, false},
        {"change the value", [] { PlayerPrefs::SetInt("A", 2); }, true},
        {"same number as a float", [] { PlayerPrefs::SetFloat("A", 2.0f); }, true},
        {"NaN", [] { PlayerPrefs::SetFloat("A", std::numeric_limits<float>::quiet_NaN()); }, true},
        {"NaN again", [] { PlayerPrefs::SetFloat("A", std::numeric_limits<float>::quiet_NaN()); }, false},
        {"empty string on a new key", [] { PlayerPrefs::SetString("S", ""); }, true},
        {"reads only",
         [] {
             static_cast<void>(PlayerPrefs::GetInt("A"));
             static_cast<void>(PlayerPrefs::HasKey("S"));
             static_cast<void>(PlayerPrefs::Keys());
         },
         false},
        {"delete a missing key", [] { PlayerPrefs::DeleteKey("Missing"); }, false},
        {"delete a key", [] { PlayerPrefs::DeleteKey("S"); }, true},
        {"delete all", [] { PlayerPrefs::DeleteAll(); }, true},
        {"delete all when empty", [] { PlayerPrefs::DeleteAll(); }, false},
    };
    // A write replaces the file by a rename, so it shows as a new inode.
    auto inode = [&]() -> std::optional<ino_t> {
        struct stat info {};
        // A missing file gives nullopt, so the first write, from no file to some inode, also shows
        // as a difference.
        if (::stat(PrefsFile().c_str(), &info) != 0) return std::nullopt;
        return info.st_ino;
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const auto before = inode();
        // Keep the replaced file alive, so the new one cannot reuse its inode number.
        const fs::path held = Dir() / "held";
        if (before) fs::create_hard_link(PrefsFile(), held);
        step.action();
        // The flag is checked before the flush as well, so a wrong change test is caught even when
        // the file looks right.
        EXPECT_EQ(PlayerPrefs::IsDirty(), step.writes);
        PlayerPrefs::FlushIfDirty();
        EXPECT_EQ(inode() != before, step.writes);
        EXPECT_FALSE(PlayerPrefs::IsDirty());
        // The link has to go before the next step, because creating a hard link fails when its
        // name is already taken.
        fs::remove(held);
    }
    // Loading from disk shows that deleting the last keys was itself saved, and that a file with
    // no entries is valid.
    PlayerPrefs::ResetForTests();
    EXPECT_TRUE(PlayerPrefs::Keys().empty());  // the last write was the empty store
}

// A crash or failure in the middle of a write must leave the previous file readable.
TEST_F(PlayerPrefsTest, InterruptedWriteKeepsTheOldFile) {
    for (const auto fault :
         {File::WriteFault::CreateTemp, File::WriteFault::WriteData, File::WriteFault::BeforeRename}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // The fault of the previous round must be off before the baseline is saved, otherwise the
        // setup itself could fail.
        File::InjectWriteFaultForTests(File::WriteFault::None);
        PlayerPrefs::SetString("UnlockedLevel", "4");
        ASSERT_TRUE(PlayerPrefs::Save());
        const std::string old = ReadText(PrefsFile());

        PlayerPrefs::SetString("UnlockedLevel", "5");
        File::InjectWriteFaultForTests(fault);
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::Save());
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.Contains(PrefsFile().string()));
        EXPECT_EQ(ReadText(PrefsFile()), old);
        EXPECT_EQ(Listing(Dir()), std::set<std::string>{"prefs.json"});
        EXPECT_EQ(PlayerPrefs::GetString("UnlockedLevel"), "5");  // memory keeps the change
        EXPECT_TRUE(PlayerPrefs::IsDirty());

        // Dropping memory stands in for a restart: the unsaved 5 is gone and the complete old file
        // still gives 4.
        PlayerPrefs::ResetForTests();
        EXPECT_EQ(PlayerPrefs::GetString("UnlockedLevel"), "4");
    }
}

// A failing disk costs one error line, not one per frame; the next change tries again.
TEST_F(PlayerPrefsTest, FailedFlushWaitsForTheNextChange) {
    File::InjectWriteFaultForTests(File::WriteFault::BeforeRename);
    PlayerPrefs::SetInt("WeaponIndex", 2);
    LogCapture log;
    // The first flush fails and logs. The other four must neither retry nor log, though the change
    // is still unsaved.
    for (int frame = 0; frame < 5; ++frame) PlayerPrefs::FlushIfDirty();
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(fs::exists(PrefsFile()));

    File::InjectWriteFaultForTests(File::WriteFault::None);
    // The new change touches another key, yet the write it triggers must also carry the
    // WeaponIndex value that failed earlier.
    PlayerPrefs::SetString("CurrentLevel", "3");
    PlayerPrefs::FlushIfDirty();
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    PlayerPrefs::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("WeaponIndex", -1), 2);
    EXPECT_EQ(PlayerPrefs::GetString("CurrentLevel"), "3");
    // The capture has been open since before the first flush, so the count of one also covers the
    // successful retry and the reload.
    EXPECT_EQ(log.Errors().size(), 1u);
}

// Every kind of unusable file: one error line naming it, its bytes kept beside it, an empty
// store, and the next save writes a good file without touching the set-aside copy.
TEST_F(PlayerPrefsTest, CorruptFileIsReportedSetAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The text stops where the entries value belongs and leaves the outer object open, so each row
    // that uses it supplies the entries and, unless it tests a cut file, the closing brace.
    const std::string head = R"({"format": "harnvik-prefs", "version": 1, "entries": )";
    // Some rows sit just outside a limit: 4294967296 is 2^32, -2147483649 is one below the
    // smallest 32-bit int, and 1e39 exceeds the largest float of about 3.4e38. In the last row A
    // is valid but B is not; the whole file is rejected, so A must not appear in the store.
    const Case cases[] = {
        {"not JSON", "{ this is not json"},
        {"empty file", ""},
        {"cut off mid-write", head + R"({"UnlockedLevel": {"string": "1)"},
        {"binary garbage", std::string("\x00\xff\x13\x37", 4)},
        {"invalid UTF-8", head + "{\"Key\": {\"string\": \"\xff\"}}}"},
        {"top level is an array", R"([1, 2, 3])"},
        {"another program's file", R"({"format": "something-else", "version": 1, "entries": {}})"},
        {"no version", R"({"format": "harnvik-prefs", "entries": {}})"},
        {"newer version", R"({"format": "harnvik-prefs", "version": 2, "entries": {}})"},
        {"entries not an object", head + "[]}"},
        {"plain value entry", head + R"({"WeaponIndex": 3}})"},
        {"two types in one entry", head + R"({"A": {"int": 1, "float": 1.0}}})"},
        {"unknown type", head + R"({"A": {"bool": true}}})"},
        {"int holding a fraction", head + R"({"A": {"int": 1.5}}})"},
        {"int beyond 32 bits", head + R"({"A": {"int": 4294967296}}})"},
        {"int below 32 bits", head + R"({"A": {"int": -2147483649}}})"},
        {"float holding text", head + R"({"A": {"float": "fast"}}})"},
        {"float beyond float range", head + R"({"A": {"float": 1e39}}})"},
        {"string holding a number", head + R"({"A": {"string": 7}}})"},
        {"good entry before a bad one", head + R"({"A": {"int": 1}, "B": {"int": "x"}}})"},
    };
    const std::regex asideName(R"(prefs\.json\.corrupt-\d{8}T\d{6}Z(-\d+)?)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the saved file and the set-aside copy of the previous row, because the listing
        // below expects exactly one name.
        for (const auto& entry : fs::directory_iterator(Dir())) fs::remove(entry.path());
        WriteText(PrefsFile(), c.bytes);

        LogCapture log;
        PlayerPrefs::Load();
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.Contains(PrefsFile().string())) << log.Errors()[0];
        EXPECT_TRUE(PlayerPrefs::Keys().empty());
        EXPECT_FALSE(PlayerPrefs::HasKey("A"));

        const std::set<std::string> names = Listing(Dir());
        // A single name means that the bad file was moved and not copied, which leaves its old
        // path free for the next save.
        ASSERT_EQ(names.size(), 1u);
        const std::string aside = *names.begin();
        EXPECT_TRUE(std::regex_match(aside, asideName)) << aside;
        // The error has to give the new name too, so that a reader of the log can find the kept
        // bytes.
        EXPECT_TRUE(log.Contains(aside));
        EXPECT_EQ(ReadText(Dir() / aside), c.bytes);

        PlayerPrefs::SetInt("WeaponIndex", 1);
        ASSERT_TRUE(PlayerPrefs::Save());
        EXPECT_EQ(ReadText(Dir() / aside), c.bytes);
        PlayerPrefs::ResetForTests();
        EXPECT_EQ(PlayerPrefs::GetInt("WeaponIndex", -1), 1);
        // The capture covers the load, the save and the reload, so the new file must have loaded
        // without a complaint of its own.
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

// Something at the file's place that cannot be read at all is not ours to replace.
TEST_F(PlayerPrefsTest, UnreadableFileIsNeverOverwritten) {
    // A folder takes the place of the file, so it can be neither read as one nor replaced by
    // renaming a file over it. The entry inside shows whether anything disturbed it.
    fs::create_directory(PrefsFile());
    WriteText(PrefsFile() / "inside", "keep me");
    LogCapture log;
    // The first access loads the store, so the error comes from this setter and not from an
    // explicit Load.
    PlayerPrefs::SetInt("WeaponIndex", 1);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains(PrefsFile().string()));
    EXPECT_EQ(PlayerPrefs::GetInt("WeaponIndex"), 1);  // the run goes on from memory

    // The store holds an unsaved change, but the flush adds no second error line. An explicit Save
    // still reports failure through its result.
    PlayerPrefs::FlushIfDirty();
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(ReadText(PrefsFile() / "inside"), "keep me");
    EXPECT_EQ(Listing(Dir()), std::set<std::string>{"prefs.json"});
}

// The file is meant to be read by people too; this pins its layout.
TEST_F(PlayerPrefsTest, ReadsAHandWrittenFile) {
    // The line breaks and key order differ freely from what a writer might produce. Each entry
    // wraps its value in an object naming the type, and negative infinity is spelled as the text
    // -inf inside a float entry.
    WriteText(PrefsFile(), R"({
  "format": "harnvik-prefs", "version": 1,
  "entries": {
    "CurrentLevel": {"string": "7"},
    "WeaponIndex": {"int": 2},
    "Volume": {"float": 0.75},
    "Gain": {"float": "-inf"}
  }
})");
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetString("CurrentLevel"), "7");
    EXPECT_EQ(PlayerPrefs::GetInt("WeaponIndex", -1), 2);
    EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetFloat("Gain"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PlayerPrefsTest, TextThatIsNotUtf8IsRefused) {
    LogCapture log;
    // Three ways to be invalid: C3 needs a continuation byte but is followed by a bracket, FF is
    // never valid, and E2 9C is a three-byte sequence missing its end. Both keys and string values
    // are checked.
    PlayerPrefs::SetString("Name", "\xc3(");
    PlayerPrefs::SetString("\xff", "value");
    PlayerPrefs::SetInt("\xff", 1);
    PlayerPrefs::SetFloat("\xe2\x9c", 1.0f);
    // One line for each of the four refused calls. None may store anything or mark the store
    // dirty, or a later flush would write for no reason.
    EXPECT_EQ(log.Errors().size(), 4u);
    EXPECT_TRUE(PlayerPrefs::Keys().empty());
    EXPECT_FALSE(PlayerPrefs::IsDirty());
}

// Load() after --data-dir changes reads the new folder, and saves go there, not to the old one.
TEST_F(PlayerPrefsTest, LoadFollowsTheDataFolder) {
    PlayerPrefs::SetInt("Level", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string first = ReadText(PrefsFile());

    const fs::path other = Dir() / "other";
    fs::create_directory(other);
    Engine::DataFolder::SetOverride(other.string());
    // Load must discard the values of the first folder. If Level stayed in memory, the next save
    // would carry it into the other one.
    PlayerPrefs::Load();
    EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
    PlayerPrefs::SetInt("Level", 2);
    PlayerPrefs::FlushIfDirty();

    // The flush went to the new folder, so the first file must still have the same bytes.
    EXPECT_EQ(ReadText(PrefsFile()), first);
    Engine::DataFolder::SetOverride(Dir().string());
    PlayerPrefs::Load();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 1);
    Engine::DataFolder::SetOverride(other.string());
    PlayerPrefs::Load();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 2);
}

}  // namespace

namespace {

// Two instances on one data folder: each write keeps what the other stored since this one
// loaded, and applies only this run's own sets and deletes.
TEST_F(PlayerPrefsTest, SaveKeepsWhatAnotherInstanceStoredMeanwhile) {
    // This text replaces the file behind the running store's back. It has a newer UnlockedLevel,
    // two keys this run has not seen, and no Old.
    const std::string theirs = R"({"format": "harnvik-prefs", "version": 1, "entries": {
        "UnlockedLevel": {"string": "6"}, "WeaponIndex": {"int": 2}, "Shared": {"int": 1}}})";
    struct Case {
        const char* name;
        std::function<void()> mine;
        std::map<std::string, std::string> expected;  // string keys; "int:N" for ints
    };
    // UnlockedLevel ends as 6, not the 3 this run holds in memory, because that 3 was already
    // saved and is no longer a pending change. A pending set wins over the file, as with Shared
    // going from 1 to 5. Deleting everything also removes keys this run never loaded, and the key
    // set afterwards is all that remains.
    const Case cases[] = {
        {"a key of mine beside theirs",
         [] { PlayerPrefs::SetString("CurrentLevel", "3"); },
         {{"UnlockedLevel", "6"}, {"WeaponIndex", "int:2"}, {"Shared", "int:1"}, {"CurrentLevel", "3"}}},
        {"a key we both set: mine is the later write",
         [] { PlayerPrefs::SetInt("Shared", 5); },
         {{"UnlockedLevel", "6"}, {"WeaponIndex", "int:2"}, {"Shared", "int:5"}}},
        {"a key I delete",
         [] { PlayerPrefs::DeleteKey("Old"); },
         {{"UnlockedLevel", "6"}, {"WeaponIndex", "int:2"}, {"Shared", "int:1"}}},
        {"delete all, then one key",
         [] {
             PlayerPrefs::DeleteAll();
             PlayerPrefs::SetInt("Fresh", 1);
         },
         {{"Fresh", "int:1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before the reset, so the next access starts from an empty store and
        // not from the previous row's result.
        fs::remove(PrefsFile());
        PlayerPrefs::ResetForTests();
        PlayerPrefs::SetString("UnlockedLevel", "3");
        PlayerPrefs::SetString("Old", "x");
        ASSERT_TRUE(PlayerPrefs::Save());
        WriteText(PrefsFile(), theirs);  // the other instance writes while this one runs
        c.mine();
        ASSERT_TRUE(PlayerPrefs::Save());
        // The merge must reach memory as well as the file. The reset at the end of the first pass
        // makes the second one load from disk.
        for (int pass = 0; pass < 2; ++pass) {  // memory after the write, then the file
            std::map<std::string, std::string> got;
            for (const PrefEntry& e : PlayerPrefs::Keys())
                got[e.key] = e.kind == PrefEntry::Kind::Int ? "int:" + std::to_string(e.i) : e.s;
            EXPECT_EQ(got, c.expected) << (pass == 0 ? "in memory" : "in the file");
            PlayerPrefs::ResetForTests();
        }
    }
}

// Real processes racing on one folder, each saving its own key again and again: no key is lost
// (whole-file writes of each process's own copy lost all but the last writer's).
TEST_F(PlayerPrefsTest, RacingInstancesLoseNoProgress) {
    constexpr int kInstances = 4;
    constexpr int kSaves = 40;
    std::vector<pid_t> children;
    for (int n = 0; n < kInstances; ++n) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The children share the parent's output, so their log lines are kept out of the test
            // report.
            Engine::Log::SetEcho(false);
            // A forked child inherits the parent's copy of the store, and the reset makes it start
            // by loading from the shared folder.
            PlayerPrefs::ResetForTests();
            bool ok = true;
            for (int i = 1; i <= kSaves; ++i) {
                PlayerPrefs::SetInt("instance" + std::to_string(n), i);
                // Save stands on the left so that it still runs after an earlier failure, while ok
                // remembers that failure for the exit code.
                ok = PlayerPrefs::Save() && ok;
            }
            // Leaving through _exit skips the exit handlers and destructors copied from the
            // parent, so a child neither cleans up the shared fixture nor runs the remaining
            // tests.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child killed by a signal has not exited normally, so a crash counts as a failure just
        // like a non-zero code.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The parent has to read what the children left in the file. Each key must hold its final
    // count of 40, since a lost update would show as a smaller number or as -1.
    PlayerPrefs::ResetForTests();
    for (int n = 0; n < kInstances; ++n)
        EXPECT_EQ(PlayerPrefs::GetInt("instance" + std::to_string(n), -1), kSaves) << n;
    // After 160 saves from four processes no temporary or set-aside file may show up next to the
    // store.
    EXPECT_EQ(Listing(Dir()), std::set<std::string>{"prefs.json"});
}

}  // namespace
