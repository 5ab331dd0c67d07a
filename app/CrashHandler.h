#pragma once

namespace Harnvik {

/// On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a short log with the signal
/// and a backtrace to "$XDG_STATE_HOME/harnvik/crash-<utc time>-<pid>.log" (default
/// ~/.local/state/harnvik), says in one line on stderr where it is, then dies of the same signal so
/// the exit status stays honest. Not installed in sanitizer builds, whose own reports say more.
class CrashHandler {
public:
    /// Installs the handler; call once at start, before anything can crash.
    static void Install();
};

}  // namespace Harnvik
