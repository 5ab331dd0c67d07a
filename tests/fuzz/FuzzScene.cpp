// A scene file through the content loader, with every engine and game component type registered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/common/GameTypes.h"
#include "platform/EngineServices.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/World.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::DataFolder();
    Engine::RegisterEngineTypes();
    Harnvik::RegisterGameTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto scene = Engine::ContentLoader::LoadSceneFromString(text, "scenes/fuzz.json");
    return 0;
}
