// A player's own pad mapping file (gamecontrollerdb.txt in the config folder), checked line by line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/input/PadMappingFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int good = Engine::PadMappingFile::Check(text, "fuzz.txt");
    // No more good lines than lines.
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    if (good < 0 || static_cast<std::size_t>(good) > lines) __builtin_trap();
    return 0;
}
