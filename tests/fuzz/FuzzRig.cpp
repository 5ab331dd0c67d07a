// The soldier rig description, and the clips built from a rig that parses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/animation/SoldierRigDescription.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto rig = Engine::SoldierRigDescription::Parse(
        std::string_view(reinterpret_cast<const char*>(data), size), "animation/fuzz_rig.json", error);
    if (rig) static_cast<void>(rig->Clips());
    return 0;
}
