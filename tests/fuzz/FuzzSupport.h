#pragma once

// Shared set-up of the fuzz targets: a quiet log and a private data folder.
#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzSupport {

/// Silences the log (a fuzzer runs millions of inputs; their error lines are expected), unless
/// HARNVIK_FUZZ_LOG is set.
void QuietLog();
/// A fresh data folder of this process, made once and set as the data folder override.
const std::string& DataFolder();
/// Removes every file in the data folder (set-aside copies pile up otherwise).
void EmptyDataFolder();
/// Writes `data` to `path` whole; false when it could not.
bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);

}  // namespace FuzzSupport
