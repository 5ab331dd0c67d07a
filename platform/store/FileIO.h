#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine {

/// Whole-file operations on the local file system. Every failure logs one error line that names
/// the file and the reason, and is returned to the caller; nothing throws. Main thread only.
class File {
public:
    /// True when something exists at `path` (a file, or anything else that a read would then
    /// report as an error).
    static bool Exists(const std::string& path);

    /// The whole file, or nullopt (with an error line) when it cannot be opened or read. A
    /// missing file is a failure too: check Exists() first where absence is normal.
    static std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path);

    /// Replaces the file with `bytes` atomically: writes a temporary file in the same folder,
    /// flushes it to the disk and renames it over `path`. On failure returns false (error line),
    /// removes the temporary file and leaves the old file whole; the folder must already exist.
    static bool WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes);

    /// Removes the file. True when nothing exists at `path` afterwards (also when nothing was
    /// there); false with an error line when it could not be removed.
    static bool Delete(const std::string& path);

    /// Renames a file that could not be used to "<name>.corrupt-<UTC yyyymmddThhmmssZ>" beside it
    /// (with "-N" added if that name is taken), so its bytes are kept for inspection and never
    /// overwritten. Logs nothing on success (the caller reports the bad file in its own line) and
    /// stores the new path in `setAsidePath` when given; false with an error line on failure.
    static bool SetAside(const std::string& path, std::string* setAsidePath = nullptr);

    /// Removes the hidden temporary files that WriteAllBytesAtomic left in `folder` when its
    /// process was killed mid-write (their owner's process id no longer runs); temporaries of a
    /// process that still runs are kept, as it may be writing. Returns how many were removed.
    static int RemoveStaleTemporaries(const std::string& folder);

    /// Where WriteAllBytesAtomic fails on purpose, so tests can check that an interrupted write
    /// keeps the old file.
    enum class WriteFault {
        None,
        CreateTemp,    ///< the temporary file cannot be created
        WriteData,     ///< half the bytes reach the temporary file, then the write fails
        BeforeRename,  ///< the temporary file is complete and synced, the rename never happens
    };
    /// Makes every following WriteAllBytesAtomic fail at `fault` (None restores normal writes).
    static void InjectWriteFaultForTests(WriteFault fault);
};

}  // namespace Engine
