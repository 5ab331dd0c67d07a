#pragma once

#include <string>
#include <string_view>

#include "game/menus/GameOptions.h"
#include "platform/store/SettingsFile.h"

namespace Harnvik {

/// Owns the process's GameOptions and their file, "options.json" in the config folder. The app
/// loads the file once at start and applies it; the options screens change Current() and call
/// Save(). Main thread only.
class OptionsStore {
public:
    OptionsStore() = delete;

    static constexpr std::string_view FileName = "options.json";

    /// The options in force (the defaults until Load).
    static GameOptions& Current();

    using LoadResult = Engine::SettingsFile::LoadResult;
    /// Reads the file. A file that is not a flat JSON object gives the defaults, one error line,
    /// and is kept aside as "options.json.corrupt-<time>". Within a good file, each value of the
    /// wrong type or out of range takes its default; one error line names them all.
    static LoadResult Load();
    /// Writes Current() atomically; false with an error line when it could not be written.
    static bool Save();
    /// The file's full path.
    static std::string FilePath();

    static void ResetForTests();
};

}  // namespace Harnvik
