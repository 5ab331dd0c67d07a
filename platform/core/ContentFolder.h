#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

/// Finds the game's content folder at start-up, wherever the game was built or installed. Nothing
/// of the build machine is compiled in: the folder is chosen, or found beside the executable.
class ContentFolder {
public:
    /// One place that may hold the content, and why it is looked at.
    struct Place {
        std::string path;
        std::string origin;   // "--content-dir", "HARNVIK_CONTENT_DIR", "beside the executable", ...
        bool chosen = false;  // named by the player: taken or refused, never skipped
    };

    /// The places in the order they are tried: the --content-dir value (when given), the
    /// HARNVIK_CONTENT_DIR variable (when set and not empty), "content" beside the executable (the
    /// build tree) and the installed data folder "../share/harnvik" (when `executableDir` is known).
    static std::vector<Place> Places(const std::string& flag, const char* variable,
                                     const std::filesystem::path& executableDir);

    /// The first place that holds content (a folder with a "scenes" folder in it), as an
    /// absolute, normalised path. A chosen place that does not is an error, not a reason to look
    /// further. Nothing found: no value and one line in `error` naming every place looked in.
    static std::optional<std::string> Find(const std::vector<Place>& places, std::string& error);

    /// Places() for this process (the variable from the environment, the folder of
    /// /proc/self/exe) and then Find().
    static std::optional<std::string> Locate(const std::string& flag, std::string& error);

    /// The folder of the running executable, or empty when the system does not say.
    static std::filesystem::path ExecutableDir();
};

}  // namespace Engine
