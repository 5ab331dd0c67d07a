/*
 * Checks how the player settings are stored: the exact bytes, a round trip that keeps every bit,
 * the refusal of damaged files and the survival of the old file when a write fails. ExpectedFile
 * builds the reference bytes by hand; tests compare a saved file with them or feed the loader
 * altered copies. SaveLoad holds one static record, so the fixture resets it around each test, and
 * a test that loads has to reset or change memory first, or the old values would hide a load that
 * did nothing. The fixture also clears the injected write faults, which are global too.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/menus/SaveLoad.h"
#include "platform/core/Log.h"
#include "platform/store/FileIO.h"
#include "platform/store/ObjectStream.h"
#include "tests/support/TempDataFolder.h"

using Harnvik::SaveLoad;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that cannot be opened reads as empty, so an empty result alone does not prove that the
// file exists.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the bytes are in the file before the caller loads it.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The layout, spelled out by hand: a change here breaks settings files already on disk.
void Int32(Bytes& b, std::int32_t v) {
    // Lowest byte first, whatever the machine's own order: 2 becomes 02 00 00 00. The shift is
    // done on the unsigned value, so -1 gives four FF bytes.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
void Str(Bytes& b, const std::string& s) {
    // One length byte and then the characters, with no terminator: "_isAutoShoot" is 0C followed
    // by 12 bytes.
    b.push_back(static_cast<std::uint8_t>(s.size()));  // every name here is shorter than 128 bytes
    b.insert(b.end(), s.begin(), s.end());
}
// Other tests reach into this array by offset, so a change of layout has to be carried over to
// them. The type name is a parameter so that a well-formed file of a foreign type can be built.
Bytes ExpectedFile(bool autoShoot, float sensitivity, float aiming,
                   const std::string& type = "Harnvik.PlayerPreferences") {
    Bytes b{0x00};
    Int32(b, 1);
    Int32(b, -1);
    Int32(b, 1);
    Int32(b, 0);
    b.push_back(0x0C);
    Int32(b, 2);
    Str(b, std::string(SaveLoad::LibraryName));
    b.push_back(0x05);
    Int32(b, 1);
    Str(b, type);
    Int32(b, 3);
    Str(b, "_isAutoShoot");
    Str(b, "_touchpadSensitivity");
    Str(b, "_touchpadAimingSensitivity");
    b.insert(b.end(), {0x00, 0x00, 0x00, 0x01, 0x0B, 0x0B});
    Int32(b, 2);
    // From here to the end are ten bytes: one for the switch, four for each number and one closing
    // byte.
    b.push_back(autoShoot ? 1 : 0);
    // The float's bits are stored unchanged: 42.5 is 0x422A0000 and is written as 00 00 2A 42.
    Int32(b, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(sensitivity)));
    Int32(b, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(aiming)));
    b.push_back(0x0B);
    return b;
}

class SaveLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist before anything touches the settings file, and it is removed
        // last in TearDown.
        _data = std::make_unique<TestSupport::TempDataFolder>();
        Engine::File::InjectWriteFaultForTests(Engine::File::WriteFault::None);
        SaveLoad::ResetForTests();
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT, so a fault still set at that point cannot
        // spoil the next test.
        Engine::File::InjectWriteFaultForTests(Engine::File::WriteFault::None);
        SaveLoad::ResetForTests();
        _data.reset();
    }
    fs::path File() const { return _data->Path() / "playerPreferences.tpsn"; }
    /// Files beside the settings file whose name says they were set aside.
    std::vector<fs::path> SetAside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(_data->Path()))
            if (e.path().filename().string().starts_with("playerPreferences.tpsn.corrupt-"))
                out.push_back(e.path());
        return out;
    }

private:
    std::unique_ptr<TestSupport::TempDataFolder> _data;
};

TEST_F(SaveLoadTest, FreshInstallHasDefaultsAndNoFile) {
    EXPECT_FALSE(SaveLoad::IsAutoShoot());
    EXPECT_EQ(SaveLoad::TouchpadSensitivity(), 30.0f);
    EXPECT_EQ(SaveLoad::TouchpadAimingSensitivity(), 14.0f);
    // Differs from the default of 30, so it shows whether a load without a file resets the record.
    SaveLoad::SetTouchpadSensitivity(5.0f);
    EXPECT_EQ(SaveLoad::LoadPlayerPreferences(), SaveLoad::LoadResult::NoFile);
    EXPECT_EQ(SaveLoad::TouchpadSensitivity(), 5.0f) << "no file: the record in memory stays";
    EXPECT_FALSE(fs::exists(File())) << "setting a property writes nothing";
    EXPECT_EQ(SaveLoad::FilePath(), File().string());
}

TEST_F(SaveLoadTest, FileBytesFollowTheLayout) {
    SaveLoad::SetIsAutoShoot(true);
    SaveLoad::SetTouchpadSensitivity(42.5f);
    // Negative zero equals zero in a float comparison, but its sign bit shows in the bytes as a
    // final 80.
    SaveLoad::SetTouchpadAimingSensitivity(-0.0f);
    ASSERT_TRUE(SaveLoad::SavePlayerPreferences());
    EXPECT_EQ(ReadFile(File()), ExpectedFile(true, 42.5f, -0.0f));
}

TEST_F(SaveLoadTest, LoadAfterSaveGivesTheSameBits) {
    // A NaN with extra bits set: a load that returned just some NaN would lose the 1234.
    const float quietNaN = std::bit_cast<float>(0x7FC01234u);
    const struct {
        bool autoShoot;
        float sensitivity, aiming;
    } cases[] = {
        {false, 30.0f, 14.0f},
        {true, 0.1f, 99.99f},
        {true, -0.0f, std::numeric_limits<float>::denorm_min()},
        {false, quietNaN, std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases) {
        SaveLoad::SetIsAutoShoot(c.autoShoot);
        SaveLoad::SetTouchpadSensitivity(c.sensitivity);
        SaveLoad::SetTouchpadAimingSensitivity(c.aiming);
        ASSERT_TRUE(SaveLoad::SavePlayerPreferences());
        SaveLoad::ResetForTests();
        SaveLoad::SetIsAutoShoot(!c.autoShoot);
        ASSERT_EQ(SaveLoad::LoadPlayerPreferences(), SaveLoad::LoadResult::Loaded);
        EXPECT_EQ(SaveLoad::IsAutoShoot(), c.autoShoot);
        // Compared as bits, because a NaN is not equal to itself and -0.0 is equal to 0.0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(SaveLoad::TouchpadSensitivity()),
                  std::bit_cast<std::uint32_t>(c.sensitivity));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(SaveLoad::TouchpadAimingSensitivity()),
                  std::bit_cast<std::uint32_t>(c.aiming));
    }
}

TEST_F(SaveLoadTest, FileOfAnotherBuildIsRead) {
    Bytes other = ExpectedFile(true, 7.0f, 8.0f);
    // Same record, another module's display name (one byte longer): the type decides, not the module.
    Bytes renamed{other.begin(), other.begin() + 22};
    const std::string library = "Harnvik.Legacy, Version=0.9.0.0, Culture=neutral, PublicKeyToken=null";
    Str(renamed, library);
    // Skips the old name and its length byte: 22 bytes come before that byte, so the rest begins
    // at 23 plus the length of the name.
    renamed.insert(renamed.end(), other.begin() + 23 + static_cast<long>(SaveLoad::LibraryName.size()),
                   other.end());
    WriteFile(File(), renamed);
    ASSERT_EQ(SaveLoad::LoadPlayerPreferences(), SaveLoad::LoadResult::Loaded);
    EXPECT_TRUE(SaveLoad::IsAutoShoot());
    EXPECT_EQ(SaveLoad::TouchpadSensitivity(), 7.0f);
}

TEST_F(SaveLoadTest, UnusableFileChangesNothingAndIsKeptAside) {
    const Bytes good = ExpectedFile(true, 1.0f, 2.0f);
    Bytes garbled = good;
    // The type name starts at 29 plus the length of the library name, so this hits its fourth
    // character.
    garbled[29 + SaveLoad::LibraryName.size() + 3] = 0xFF;  // inside the type name: no longer UTF-8
    Bytes badBool = good;
    // Counted from the end: the switch, two numbers of four bytes and the closing byte make ten.
    // Only 0 and 1 are valid for the switch.
    badBool[good.size() - 10] = 7;  // the auto-shoot byte
    Bytes trailing = good;
    trailing.push_back(0);
    // The foreign type differs from the real one in its last letter only. Its length and layout
    // are right, so it must be refused for the name itself.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated in the header", Bytes(good.begin(), good.begin() + 9)},
        {"truncated in the values", Bytes(good.begin(), good.end() - 3)},
        {"missing end record", Bytes(good.begin(), good.end() - 1)},
        {"trailing bytes", trailing},
        {"garbled name", garbled},
        {"boolean of 7", badBool},
        {"text file", {'{', '"', 'a', '"', ':', '1', '}'}},
        {"foreign record type", ExpectedFile(true, 1.0f, 2.0f, "Harnvik.PlayerPreferencez")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& p : SetAside()) fs::remove(p);
        SaveLoad::ResetForTests();
        // Neither the default of 30 nor the 1.0 in the files, so both a reset and a half-finished
        // load would show. The switch is on in the files built from the good one and has to stay
        // off here.
        SaveLoad::SetTouchpadSensitivity(12.0f);
        WriteFile(File(), c.bytes);
        Engine::LogCapture log;
        EXPECT_EQ(SaveLoad::LoadPlayerPreferences(), SaveLoad::LoadResult::Failed);
        EXPECT_EQ(SaveLoad::TouchpadSensitivity(), 12.0f);
        EXPECT_FALSE(SaveLoad::IsAutoShoot());
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.Errors()[0].starts_with("SaveLoad: ")) << log.Errors()[0];
        EXPECT_FALSE(fs::exists(File())) << "a save must not overwrite the bad file";
        const auto aside = SetAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), c.bytes);
    }
}

// Calls the reader directly, with every length from zero to one byte short of the whole. Each cut
// must give an error text and no object.
TEST_F(SaveLoadTest, EveryPrefixOfAGoodFileIsRefused) {
    const Bytes good = ExpectedFile(false, 3.0f, 4.0f);
    for (std::size_t n = 0; n < good.size(); ++n) {
        const auto result = Engine::ObjectStream::Read(std::span(good.data(), n));
        EXPECT_FALSE(result.object) << n;
        EXPECT_FALSE(result.error.empty()) << n;
    }
    // The whole file is accepted, so the refusals above come from the cuts and not from the bytes
    // themselves.
    EXPECT_TRUE(Engine::ObjectStream::Read(good).object);
}

TEST_F(SaveLoadTest, InterruptedWriteKeepsTheOldFile) {
    SaveLoad::SetTouchpadSensitivity(20.0f);
    ASSERT_TRUE(SaveLoad::SavePlayerPreferences());
    const Bytes before = ReadFile(File());
    // One fault for each stage of a save: making the temporary file, filling it, and just before
    // it is renamed over the real one. In each case the old file keeps its bytes and one error is
    // logged.
    for (auto fault : {Engine::File::WriteFault::CreateTemp, Engine::File::WriteFault::WriteData,
                       Engine::File::WriteFault::BeforeRename}) {
        SaveLoad::SetTouchpadSensitivity(25.0f);
        Engine::File::InjectWriteFaultForTests(fault);
        Engine::LogCapture log;
        EXPECT_FALSE(SaveLoad::SavePlayerPreferences());
        EXPECT_EQ(log.Errors().size(), 1u);
        // Cleared before the next round, and so that no fault is active when the file is loaded at
        // the end.
        Engine::File::InjectWriteFaultForTests(Engine::File::WriteFault::None);
        EXPECT_EQ(ReadFile(File()), before);
        EXPECT_EQ(SaveLoad::TouchpadSensitivity(), 25.0f) << "memory keeps the new value";
    }
    // The load replaces the unsaved 25 in memory with the 20 from the last save that worked.
    ASSERT_EQ(SaveLoad::LoadPlayerPreferences(), SaveLoad::LoadResult::Loaded);
    EXPECT_EQ(SaveLoad::TouchpadSensitivity(), 20.0f);
}

}  // namespace
