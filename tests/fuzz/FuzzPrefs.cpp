// The preference file as the game meets it on disk: loaded, read, and written back (the merging
// write reads the file again).
#include <cstddef>
#include <cstdint>

#include "platform/store/PlayerPrefs.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::DataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::EmptyDataFolder();
    FuzzSupport::WriteFile(FuzzSupport::DataFolder() + "/prefs.json", data, size);
    Engine::PlayerPrefs::Load();
    const auto keys = Engine::PlayerPrefs::Keys();
    // A write syncs to the disk (slow): only files that loaded go on to the merging write.
    if (!keys.empty()) {
        Engine::PlayerPrefs::SetInt("UnlockedLevel", static_cast<int>(keys.size()));
        Engine::PlayerPrefs::Save();
    }
    Engine::PlayerPrefs::ResetForTests();
    return 0;
}
