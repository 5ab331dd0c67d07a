#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/store/DataFolder.h"
#include "platform/store/FileIO.h"
#include "platform/store/PlayerPrefs.h"

namespace StoreTest {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

/// Names in a folder, hidden ones included (so a stray temporary file shows up).
inline std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

/// Each test gets a fresh data folder of its own under the system temp folder; the store's
/// statics are reset on both sides so no test sees another's state or the real home.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "harnvik-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        Engine::DataFolder::SetOverride(_dir.string());
        Engine::PlayerPrefs::ResetForTests();
        Engine::File::InjectWriteFaultForTests(Engine::File::WriteFault::None);
    }

    void TearDown() override {
        Engine::File::InjectWriteFaultForTests(Engine::File::WriteFault::None);
        Engine::PlayerPrefs::ResetForTests();
        Engine::DataFolder::ResetForTests();
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    const fs::path& Dir() const { return _dir; }
    fs::path PrefsFile() const { return _dir / "prefs.json"; }

private:
    fs::path _dir;
};

}  // namespace StoreTest
