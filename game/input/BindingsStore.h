#pragma once

#include <string>
#include <string_view>

#include "game/input/KeyBindings.h"
#include "platform/store/SettingsFile.h"

namespace Harnvik {

/// Owns the process's KeyBindings and their file, "bindings.json" beside the options in the
/// config folder: a flat JSON object of "<action>.1" / "<action>.2" -> printed binding name
/// ("jump.1": "Space", "jump.2": ""). The app loads it once at start; the controls screen
/// changes Current() and calls Save(). Main thread only.
class BindingsStore {
public:
    BindingsStore() = delete;

    static constexpr std::string_view FileName = "bindings.json";

    /// The bindings in force (the defaults until Load).
    static KeyBindings& Current();

    using LoadResult = Engine::SettingsFile::LoadResult;
    /// Reads the file. A file that is not a flat JSON object gives the defaults, one error line,
    /// and is kept aside as "bindings.json.corrupt-<time>". Within a good file each entry that is
    /// not a text or names no key keeps its default; one error line names them all. Missing
    /// entries keep their defaults silently, unknown ones are ignored.
    static LoadResult Load();
    /// Writes Current() atomically; false with an error line when it could not be written.
    static bool Save();
    /// The file's full path.
    static std::string FilePath();

    static void ResetForTests();
};

}  // namespace Harnvik
