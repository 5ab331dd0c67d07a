#include "app/CrashHandler.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>

#include "platform/core/Backtrace.h"
#include "platform/store/StateFolder.h"

namespace Harnvik {
namespace {

// Everything the handler needs is prepared at install: it may only make async-signal-safe calls.
char g_folder[4096];
char g_alternateStack[64 * 1024];

void Put(int fd, const char* text) {
    std::size_t size = std::strlen(text);
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Appends a number without the C library's formatting (not safe in a signal handler).
char* AppendNumber(char* out, unsigned long long value, int minDigits = 1) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < minDigits);
    while (n > 0) *out++ = digits[--n];
    *out = '\0';
    return out;
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV (invalid memory access)";
        case SIGBUS:
            return "SIGBUS (bus error)";
        case SIGFPE:
            return "SIGFPE (arithmetic error)";
        case SIGILL:
            return "SIGILL (illegal instruction)";
        case SIGABRT:
            return "SIGABRT (aborted)";
        default:
            return "a fatal signal";
    }
}

void OnFatalSignal(int signal) {
    // crash-YYYYMMDDTHHMMSSZ-PID.log; gmtime_r is not listed as safe, so the date is computed here.
    char path[sizeof g_folder + 64];
    char* p = path;
    for (const char* f = g_folder; *f != '\0'; ++f) *p++ = *f;
    for (const char* f = "/crash-"; *f != '\0'; ++f) *p++ = *f;
    const long long now = static_cast<long long>(::time(nullptr));
    long long days = now / 86400;
    const long long secs = now % 86400;
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    days += 719468;
    const long long era = days / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    p = AppendNumber(p, static_cast<unsigned long long>(year), 4);
    p = AppendNumber(p, static_cast<unsigned long long>(month), 2);
    p = AppendNumber(p, static_cast<unsigned long long>(day), 2);
    *p++ = 'T';
    p = AppendNumber(p, static_cast<unsigned long long>(secs / 3600), 2);
    p = AppendNumber(p, static_cast<unsigned long long>(secs / 60 % 60), 2);
    p = AppendNumber(p, static_cast<unsigned long long>(secs % 60), 2);
    *p++ = 'Z';
    *p++ = '-';
    p = AppendNumber(p, static_cast<unsigned long long>(::getpid()));
    for (const char* f = ".log"; *f != '\0'; ++f) *p++ = *f;
    *p = '\0';

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        Put(fd, "Harnvik crashed: ");
        Put(fd, SignalName(signal));
        Put(fd, "\nbacktrace:\n");
        Engine::Backtrace::Write(fd);
        ::fsync(fd);
        ::close(fd);
        Put(STDERR_FILENO, "harnvik: crashed with ");
        Put(STDERR_FILENO, SignalName(signal));
        Put(STDERR_FILENO, "; a crash log is in ");
        Put(STDERR_FILENO, path);
        Put(STDERR_FILENO, "\n");
    } else {
        Put(STDERR_FILENO, "harnvik: crashed with ");
        Put(STDERR_FILENO, SignalName(signal));
        Put(STDERR_FILENO, "; no crash log could be written in ");
        Put(STDERR_FILENO, g_folder);
        Put(STDERR_FILENO, "\n");
    }
    // Die of the same signal: the default action, then re-raise.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void CrashHandler::Install() {
#if defined(__SANITIZE_ADDRESS__)
    return;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return;
#endif
#endif
    SetFolder(Engine::StateFolder::Path());
    Engine::Backtrace::Prepare();
    // A stack overflow leaves no stack to handle it on: give the handler its own.
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(signal, &action, nullptr);
}

void CrashHandler::SetFolder(const std::string& folder) {
    // Too long a path keeps the previous folder rather than a cut one.
    if (folder.size() >= sizeof g_folder) return;
    std::memcpy(g_folder, folder.c_str(), folder.size() + 1);
}

}  // namespace Harnvik
