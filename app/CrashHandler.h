#pragma once

#include <string>

namespace Harnvik {

/// On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a short log with the signal
/// and a backtrace to "crash-<utc time>-<pid>.log" in the state folder (Engine::StateFolder:
/// $XDG_STATE_HOME/harnvik, default ~/.local/state/harnvik), beside the run logs; says in one line on stderr
/// where it is, then dies of the same signal so the exit status stays honest. Not installed in sanitizer
/// builds, whose own reports say more.
class CrashHandler {
public:
    /// Installs the handler; call once at start, before anything can crash.
    static void Install();
    /// Writes later crash logs to `folder` (the state folder once --data-dir is known).
    static void SetFolder(const std::string& folder);
};

}  // namespace Harnvik
