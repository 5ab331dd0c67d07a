#pragma once

// The calling thread's stack for crash logs, where the C library can tell it.

namespace Engine::Backtrace {

/// Loads what the unwinder needs; call once at start, outside any signal handler.
void Prepare();
/// Writes the stack, one frame a line, to the open file `fd`. Safe in a signal handler after
/// Prepare. Where the C library has no backtrace (Bionic before API 33, musl) it writes one line
/// saying so.
void Write(int fd);

}  // namespace Engine::Backtrace
