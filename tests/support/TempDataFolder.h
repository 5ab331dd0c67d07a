#pragma once

// A private data folder for one test: the preference store and settings live there, never in
// the real home. The store starts empty and is reset when the test ends.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/store/ConfigFolder.h"
#include "platform/store/DataFolder.h"
#include "platform/store/PlayerPrefs.h"

namespace TestSupport {

class TempDataFolder {
public:
    TempDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "harnvik-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder");
        _path = pattern;
        Engine::DataFolder::SetOverride(_path.string());
        Engine::ConfigFolder::SetOverride(_path.string());
        Engine::PlayerPrefs::ResetForTests();
    }
    ~TempDataFolder() {
        Engine::PlayerPrefs::ResetForTests();
        Engine::DataFolder::ResetForTests();
        Engine::ConfigFolder::ResetForTests();
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace TestSupport
