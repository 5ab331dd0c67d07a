#pragma once

// A private data folder for one test: the preference store and settings live there, never in
// the real home. The store starts empty and is reset when the test ends.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/store/DataFolder.h"
#include "platform/store/PlayerPrefs.h"

namespace TestSupport {

class TempDataFolder {
public:
    TempDataFolder() {
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("harnvik-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(_path);
        Engine::DataFolder::SetOverride(_path.string());
        Engine::PlayerPrefs::ResetForTests();
    }
    ~TempDataFolder() {
        Engine::PlayerPrefs::ResetForTests();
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
