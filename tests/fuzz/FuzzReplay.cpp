// A replay file read as a stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input/InputReplay.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto entries =
        Engine::ParseReplay(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.replay");
    // What was read formats back into lines that read the same.
    std::string again;
    for (const Engine::ReplayEntry& e : entries) again += Engine::FormatReplayEvent(e.frame, e.event) + "\n";
    if (Engine::ParseReplay(again, "again.replay").size() != entries.size()) __builtin_trap();
    return 0;
}
