#pragma once

#include <string>

namespace Engine {

/// The application's persistent data folder, where the preference store and the settings file
/// live. Main thread only.
class DataFolder {
public:
    /// The folder as an absolute path without a trailing slash, so callers may append
    /// "/name". Chosen on first use: the override (--data-dir) if set, else $XDG_DATA_HOME/harnvik
    /// (when absolute), else $HOME/.local/share/harnvik. The folder is created on first use; if
    /// that fails one error line is logged and the path is still returned (writes then fail and
    /// say so). Temporary files that a killed run left behind are removed then.
    static const std::string& Path();

    /// Uses `dir` in place of the default folder (the --data-dir option). A relative directory is
    /// taken from the current working directory; an empty string restores the default. Takes effect
    /// at the next Path(); stores already loaded from the old folder must be reloaded.
    static void SetOverride(std::string dir);

    /// Forgets the override and the resolved path, so the next Path() resolves again.
    static void ResetForTests();
};

}  // namespace Engine
