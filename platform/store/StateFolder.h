#pragma once

#include <string>

namespace Engine {

/// The user's state folder, where the run logs and crash logs live. Main thread only.
class StateFolder {
public:
    /// The folder as an absolute path without a trailing slash. Chosen on first use: the override
    /// (--data-dir keeps the logs beside the data) if set, else $XDG_STATE_HOME/harnvik (when
    /// absolute), else $HOME/.local/state/harnvik. Created on first use; if that fails one error
    /// line is logged and the path is still returned (writes then fail and say so).
    static const std::string& Path();
    /// Uses `dir` in place of the default folder; empty restores the default.
    static void SetOverride(std::string dir);
    /// Forgets the override and the resolved path.
    static void ResetForTests();
};

}  // namespace Engine
