#include "platform/core/Backtrace.h"

#include <unistd.h>

#if __has_include(<execinfo.h>) && (!defined(__ANDROID_API__) || __ANDROID_API__ >= 33)
#include <execinfo.h>
#define HARNVIK_HAS_BACKTRACE 1
#endif

namespace Engine::Backtrace {

#if defined(HARNVIK_HAS_BACKTRACE)
void Prepare() {
    // The first backtrace() loads the unwinder, which must not happen inside a signal handler.
    void* warm[1];
    ::backtrace(warm, 1);
}

void Write(int fd) {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
}
#else
void Prepare() {}

void Write(int fd) {
    const char line[] = "(no backtrace on this system)\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, line, sizeof line - 1);
}
#endif

}  // namespace Engine::Backtrace
