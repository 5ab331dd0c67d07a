// The settings file ("playerPreferences.tpsn", the binary object stream) loaded from disk.
#include <cstddef>
#include <cstdint>
#include <span>

#include "game/menus/SaveLoad.h"
#include "platform/store/ObjectStream.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::DataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto direct = Engine::ObjectStream::Read(std::span(data, size));
    // Only a stream that parsed is written back; a refused one has no object to dereference.
    if (direct.object) static_cast<void>(Engine::ObjectStream::Write(*direct.object));
    // Emptying first keeps files left by the previous input from affecting this one.
    FuzzSupport::EmptyDataFolder();
    FuzzSupport::WriteFile(Harnvik::SaveLoad::FilePath(), data, size);
    Harnvik::SaveLoad::LoadPlayerPreferences();
    // The process serves many inputs, so loaded preferences must not carry into the next run.
    Harnvik::SaveLoad::ResetForTests();
    return 0;
}
