// An animation controller file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/EngineServices.h"
#include "platform/animation/AnimatorController.h"
#include "tests/fuzz/FuzzSupport.h"

// Feeds arbitrary bytes to the animation controller parser, with the engine types registered once
// beforehand.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    Engine::RegisterEngineTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    // The result and the error text are ignored: refusing a file is fine, crashing is not.
    auto controller = Engine::AnimatorController::Parse(
        std::string_view(reinterpret_cast<const char*>(data), size), "animation/fuzz.json", error);
    return 0;
}
