// A navigation mesh cache file: the header, size and checksum checks that stand before Detour.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/navigation/NavMeshCache.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::DataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input hash is the file's own, so the fuzzer gets past that check to the rest.
    std::uint64_t hash = 0;
    for (std::size_t i = 0; i < 8 && 8 + i < size; ++i)
        hash |= static_cast<std::uint64_t>(data[8 + i]) << (8 * i);
    std::string why;
    static_cast<void>(Engine::NavMeshCache::Decode(std::span(data, size), hash, why));
    // And the file path: read, refused, set aside.
    FuzzSupport::EmptyDataFolder();
    const std::string path = FuzzSupport::DataFolder() + "/fuzz.navmesh";
    FuzzSupport::WriteFile(path, data, size);
    static_cast<void>(Engine::NavMeshCache::Read(path, hash));
    return 0;
}
