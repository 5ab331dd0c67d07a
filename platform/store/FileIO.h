#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

/// The opening of a binary record file: four tag bytes that say what the file is, and a version
/// that says which layout follows, so a loader can refuse foreign files and migrate old ones.
struct RecordHeader {
    /// Four tag bytes, e.g. "HSET"; compared exactly.
    std::array<char, 4> magic{};
    /// Layout version, from 1; a reader refuses versions newer than it knows.
    std::uint32_t version = 0;

    /// RecordHeader::Make("HSET", 1); the tag must be exactly four characters.
    static constexpr RecordHeader Make(const char (&tag)[5], std::uint32_t version) {
        return RecordHeader{{tag[0], tag[1], tag[2], tag[3]}, version};
    }
};

/// Builds a binary record in memory: little-endian fixed-width integers, IEEE floats, bools as
/// one byte 0/1, strings as UTF-8 bytes behind a 7-bit variable-length byte count (low seven bits
/// first, high bit set on every byte but the last). Write the bytes out only when Ok().
class BinaryWriter {
public:
    /// One byte.
    void WriteU8(std::uint8_t value);
    /// One byte, 0 or 1.
    void WriteBool(bool value);
    /// Two bytes, little-endian.
    void WriteU16(std::uint16_t value);
    /// Two bytes, little-endian two's complement.
    void WriteI16(std::int16_t value);
    /// Four bytes, little-endian.
    void WriteU32(std::uint32_t value);
    /// Four bytes, little-endian two's complement.
    void WriteI32(std::int32_t value);
    /// Eight bytes, little-endian.
    void WriteU64(std::uint64_t value);
    /// Eight bytes, little-endian two's complement.
    void WriteI64(std::int64_t value);
    /// The float's exact bit pattern (NaN payloads and -0 included).
    void WriteFloat(float value);
    /// The double's exact bit pattern.
    void WriteDouble(double value);
    /// A 7-bit variable-length unsigned integer, one to five bytes.
    void WriteVarU32(std::uint32_t value);
    /// A length-prefixed string. Text that is not valid UTF-8 is not written and makes the
    /// writer fail, so a reader never meets a string it would refuse.
    void WriteString(std::string_view text);
    /// Raw bytes, no length prefix.
    void WriteBytes(std::span<const std::uint8_t> bytes);
    /// Tag and version of a record file.
    void WriteHeader(const RecordHeader& header);

    /// False once a write was refused; the buffer then must not be stored.
    bool Ok() const { return _ok; }
    /// Everything written so far.
    const std::vector<std::uint8_t>& Bytes() const { return _bytes; }

private:
    std::vector<std::uint8_t> _bytes;
    bool _ok = true;
};

/// Reads what BinaryWriter wrote, from a span the caller keeps alive. A read past the end or of
/// a malformed value returns nullopt and puts the reader into a failed state in which every
/// later read returns nullopt too, so a caller may read a whole record and check Ok() once. It
/// never reads outside the span and never throws.
class BinaryReader {
public:
    /// Reads from the start of `bytes`, which must outlive the reader.
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    /// One byte.
    std::optional<std::uint8_t> ReadU8();
    /// Fails on any byte other than 0 or 1.
    std::optional<bool> ReadBool();
    /// The little-endian integers written by the matching BinaryWriter calls.
    std::optional<std::uint16_t> ReadU16();
    /// See ReadU16.
    std::optional<std::int16_t> ReadI16();
    /// See ReadU16.
    std::optional<std::uint32_t> ReadU32();
    /// See ReadU16.
    std::optional<std::int32_t> ReadI32();
    /// See ReadU16.
    std::optional<std::uint64_t> ReadU64();
    /// See ReadU16.
    std::optional<std::int64_t> ReadI64();
    /// The exact bit pattern written, NaN payloads included.
    std::optional<float> ReadFloat();
    /// The exact bit pattern written.
    std::optional<double> ReadDouble();
    /// Fails on more than five bytes or a value beyond 32 bits.
    std::optional<std::uint32_t> ReadVarU32();
    /// Fails when the length runs past the end or the bytes are not valid UTF-8.
    std::optional<std::string> ReadString();
    /// Exactly `count` raw bytes.
    std::optional<std::vector<std::uint8_t>> ReadBytes(std::size_t count);
    /// Reads a header and returns its version. Fails when the tag differs from `magic`, or the
    /// version is 0 or newer than `maxVersion` (a file from a later build).
    std::optional<std::uint32_t> ReadHeader(const std::array<char, 4>& magic, std::uint32_t maxVersion);

    /// False once any read failed.
    bool Ok() const { return _error.empty(); }
    /// What made the reader fail, with the byte offset ("truncated: ... at byte 12"); empty if Ok().
    const std::string& Error() const { return _error; }
    /// Bytes not read yet.
    std::size_t Remaining() const { return _bytes.size() - _offset; }
    /// True when every byte was consumed and no read failed: a record with trailing bytes is
    /// usually malformed.
    bool AtEnd() const { return Ok() && Remaining() == 0; }

private:
    std::optional<std::span<const std::uint8_t>> Take(std::size_t count, const char* what);
    void Fail(std::string reason, std::size_t offset);
    template <typename T>
    std::optional<T> ReadLittleEndian(const char* what);

    std::span<const std::uint8_t> _bytes;
    std::size_t _offset = 0;
    std::string _error;
};

}  // namespace Engine
