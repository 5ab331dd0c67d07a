#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/store/DataFolder.h"
#include "platform/store/FileIO.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/TempDataFolder.h"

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

/// Each test gets a fresh data folder of its own (TempDataFolder) and no write fault left over
/// from another test.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        _data = std::make_unique<TestSupport::TempDataFolder>();
        Engine::File::InjectWriteFaultForTests(Engine::File::WriteFault::None);
    }

    void TearDown() override {
        Engine::File::InjectWriteFaultForTests(Engine::File::WriteFault::None);
        _data.reset();
    }

    const fs::path& Dir() const { return _data->Path(); }
    fs::path PrefsFile() const { return Dir() / "prefs.json"; }

private:
    std::unique_ptr<TestSupport::TempDataFolder> _data;
};

}  // namespace StoreTest
