/*
 * Gives fuzz targets a process-wide set-up and a scratch folder to put inputs in. The first
 * request for the folder creates it and redirects the engine's data folder there; later requests
 * return the same path. Emptying removes the contents but keeps the folder, so the override stays
 * valid between inputs.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/store/DataFolder.h"

namespace FuzzSupport {

void QuietLog() {
    if (std::getenv("HARNVIK_FUZZ_LOG") != nullptr) return;  // to see why one input is refused
    Engine::Log::SetEcho(false);
    Engine::Log::SetSink([](const Engine::Log::Line&) {});
}

const std::string& DataFolder() {
    static const std::string folder = [] {
        // mkdtemp replaces the six X characters in place, so the string must be writable and
        // afterwards holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "harnvik-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a data folder");
        Engine::DataFolder::SetOverride(pattern);
        return pattern;
    }();
    return folder;
}

void EmptyDataFolder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    // write may accept fewer bytes than asked: if 4 of 10 are taken, the pointer moves by 4 and 6
    // remain. Size zero skips the loop and leaves an empty file.
    while (size > 0 && ok) {
        const ssize_t n = ::write(fd, data, size);
        ok = n > 0;
        if (ok) {
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    // close comes first in the condition so the descriptor is released even after a failed write.
    return ::close(fd) == 0 && ok;
}

}  // namespace FuzzSupport
