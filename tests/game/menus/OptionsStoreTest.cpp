// The options file in the config folder: a round trip of every option, corrupt files, and values
// of the wrong type or out of range.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/menus/OptionsStore.h"
#include "platform/core/Log.h"
#include "tests/support/TempDataFolder.h"

using namespace Harnvik;
namespace fs = std::filesystem;

namespace {
// The store is static, so it is reset after each test. TearDown runs before the members are
// destroyed, so the temporary folder still exists at that point.
class Options : public ::testing::Test {
protected:
    void TearDown() override { OptionsStore::ResetForTests(); }
    // Binary mode keeps line ends and zero bytes exactly as given. The temporary stream closes at
    // the end of the statement, so the whole text is in the file before a load reads it.
    void Write(const std::string& text) { std::ofstream(OptionsStore::FilePath(), std::ios::binary) << text; }
    // Finds files by the fixed start of their name, since the rest after the dash varies.
    // Searching backwards from position 0 can match only at the very start.
    std::vector<fs::path> SetAside() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(data.Path()))
            if (entry.path().filename().string().rfind("options.json.corrupt-", 0) == 0)
                out.push_back(entry.path());
        return out;
    }
    TestSupport::TempDataFolder data;
};
}  // namespace

TEST_F(Options, EveryOptionSurvivesASaveAndLoad) {
    // With no file the store reports NoFile and holds the defaults, which is not counted as a
    // failure.
    EXPECT_EQ(OptionsStore::Load(), OptionsStore::LoadResult::NoFile);
    EXPECT_EQ(OptionsStore::Current(), GameOptions{});
    // An option whose value here equals its default would pass even if it were never stored,
    // because the reset before the load gives the same value.
    GameOptions changed;
    changed.lookSensitivity = 2.5f;
    changed.scopedLookSensitivity = 1.25f;
    changed.padLookSensitivity = 7.0f;
    changed.padDeadZone = 0.25f;
    changed.padResponseCurve = 1.5f;
    changed.carCameraSensitivity = 3.0f;
    changed.invertY = true;
    changed.scopeMode = PressMode::Toggle;
    changed.crouchMode = PressMode::Hold;
    changed.width = 1920;
    changed.height = 1080;
    changed.displayMode = DisplayMode::Borderless;
    changed.vsync = false;
    changed.frameCap = 144;
    changed.shadowQuality = ShadowQuality::Off;
    changed.renderScalePercent = 75;
    changed.dynamicResolution = DynamicResolutionMode::On;
    changed.antiAliasing = AntiAliasing::Msaa4;
    changed.fieldOfView = 90.0f;
    changed.masterVolume = 40;
    changed.effectsVolume = 0;
    changed.uiVolume = 55;
    changed.muteOnFocusLoss = false;
    changed.showKeyGuide = false;
    // Hex digits of either case are accepted: the load below logs no error for this colour.
    changed.crosshairColour = "#00ff7F";
    OptionsStore::Current() = changed;
    ASSERT_TRUE(OptionsStore::Save());
    EXPECT_EQ(fs::path(OptionsStore::FilePath()).parent_path(), data.Path());
    // Without this reset the comparison after the load would pass on the values still in memory.
    OptionsStore::ResetForTests();
    Engine::LogCapture capture;
    EXPECT_EQ(OptionsStore::Load(), OptionsStore::LoadResult::Loaded);
    EXPECT_EQ(OptionsStore::Current(), changed);
    EXPECT_TRUE(capture.Errors().empty());
    // The one option stored either as a switch or as a word.
    OptionsStore::Current().dynamicResolution = DynamicResolutionMode::Auto;
    ASSERT_TRUE(OptionsStore::Save());
    OptionsStore::ResetForTests();
    // Set to something else first, so that Auto can come only from the file, whatever the default
    // is.
    OptionsStore::Current().dynamicResolution = DynamicResolutionMode::Off;
    EXPECT_EQ(OptionsStore::Load(), OptionsStore::LoadResult::Loaded);
    EXPECT_EQ(OptionsStore::Current().dynamicResolution, DynamicResolutionMode::Auto);
}

TEST_F(Options, ACorruptFileGivesTheDefaultsOneErrorLineAndIsKeptAside) {
    // These count as corrupt as a whole: text that does not parse, a top level that is not an
    // object, and an array or object as a value, even under an unknown key. The last entry gives
    // its length of 10, because a plain literal would end at its first zero byte.
    const std::vector<std::string> files = {
        "",
        "{\"vsync\": fals",
        "[1, 2]",
        "\"text\"",
        "{\"vsync\": [true]}",
        "{\"a\": {\"b\": 1}}",
        std::string("\x89PNG\r\n\x1a\n\0\0", 10),
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes);
        // Removes the copy kept in the previous round, so the count of one below belongs to this
        // file alone.
        for (const auto& old : SetAside()) fs::remove(old);
        Write(bytes);
        OptionsStore::Current().vsync = false;  // what an earlier load left must not survive
        Engine::LogCapture capture;
        EXPECT_EQ(OptionsStore::Load(), OptionsStore::LoadResult::Failed);
        EXPECT_EQ(OptionsStore::Current(), GameOptions{});
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_NE(capture.Errors()[0].find("options.json"), std::string::npos) << capture.Errors()[0];
        // The bad file is moved, not copied: its old name is free again for the next save.
        EXPECT_FALSE(fs::exists(OptionsStore::FilePath()));
        const auto aside = SetAside();
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside[0], std::ios::binary);
        // Compared byte for byte, so that nothing of the user's file is lost or rewritten on the
        // way.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
        // The next save writes a fresh file and leaves the kept one alone.
        ASSERT_TRUE(OptionsStore::Save());
        EXPECT_EQ(SetAside().size(), 1u);
    }
}

// Unlike a corrupt file, one that parses is still Loaded: each bad value falls back alone and the
// good ones beside it apply. The bad ones cover a wrong type, a number that is not accepted, a
// fraction where a whole number is needed, and unknown words.
TEST_F(Options, BadValuesTakeTheirDefaultsAndAreNamedInOneLine) {
    Write(R"({"frameCap": 75, "lookSensitivity": "fast", "renderScalePercent": 30, "width": 1600.5,
              "shadowQuality": "ultra", "graphicsQuality": "epic", "crosshairColour": "red", "vsync": false, "height": 900,
              "invertY": true, "antiAliasing": "msaa8x", "dynamicResolution": "sometimes", "optionOfALaterVersion": 3})");
    Engine::LogCapture capture;
    EXPECT_EQ(OptionsStore::Load(), OptionsStore::LoadResult::Loaded);
    const GameOptions& o = OptionsStore::Current();
    const GameOptions defaults;
    EXPECT_EQ(o.frameCap, defaults.frameCap);
    EXPECT_EQ(o.lookSensitivity, defaults.lookSensitivity);
    EXPECT_EQ(o.renderScalePercent, defaults.renderScalePercent);
    // 1600.5 is refused, not rounded, and the height of 900 beside it still applies: the two are
    // judged separately.
    EXPECT_EQ(o.width, defaults.width);
    EXPECT_EQ(o.shadowQuality, defaults.shadowQuality);
    EXPECT_EQ(o.graphicsQuality, defaults.graphicsQuality);
    EXPECT_EQ(o.crosshairColour, defaults.crosshairColour);
    EXPECT_EQ(o.antiAliasing, defaults.antiAliasing);
    EXPECT_EQ(o.dynamicResolution, defaults.dynamicResolution);
    EXPECT_FALSE(o.vsync);
    EXPECT_EQ(o.height, 900);
    EXPECT_TRUE(o.invertY);
    // Nine bad values share a single error line, which has to name every one of them.
    ASSERT_EQ(capture.Errors().size(), 1u);
    const std::string line = capture.Errors()[0];
    for (const char* name : {"frameCap", "lookSensitivity", "renderScalePercent", "width", "shadowQuality",
                             "crosshairColour", "antiAliasing", "graphicsQuality", "dynamicResolution"})
        EXPECT_NE(line.find(name), std::string::npos) << name << " in " << line;
    // An unknown option is skipped without a word, so a file holding options this build does not
    // know causes no error.
    EXPECT_EQ(line.find("optionOfALaterVersion"), std::string::npos) << line;
    // The file stays in place, since only a file that is corrupt as a whole is set aside.
    EXPECT_TRUE(SetAside().empty());
}
