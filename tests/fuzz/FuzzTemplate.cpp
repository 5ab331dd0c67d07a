// An object template through the content loader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/common/GameTypes.h"
#include "platform/EngineServices.h"
#include "platform/content/Prefab.h"
#include "platform/core/World.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::DataFolder();
    // Both registrations run once, before the first input, so templates can name engine and game
    // component types.
    Engine::RegisterEngineTypes();
    Harnvik::RegisterGameTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::World world;
    // The input has no terminating zero, so the length is passed explicitly; zero bytes inside it
    // are kept.
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto prefab = Engine::Prefab::FromString(text, "templates/fuzz.json");
    return 0;
}
