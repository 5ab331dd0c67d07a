#include "platform/store/FileIO.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include "platform/core/Log.h"
#include "platform/store/Utf8.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

File::WriteFault g_writeFault = File::WriteFault::None;
unsigned g_tempCounter = 0;

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

bool FailWrite(const std::string& path, const std::string& reason) {
    Log::Error("File: cannot write '" + path + "': " + reason);
    return false;
}

// Writes everything or reports errno; retries short writes and interruptions.
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable. Some file systems refuse fsync on a folder; the data is
// already safe then, so errors are ignored.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

bool File::Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::optional<std::vector<std::uint8_t>> File::ReadAllBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Log::Error("File: cannot read '" + path + "': " + ErrnoText(errno));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            Log::Error("File: cannot read '" + path + "': " + ErrnoText(error));
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return bytes;
}

bool File::WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
    const fs::path target(path);
    if (!target.has_filename()) return FailWrite(path, "not a file name");
    std::string folder = target.parent_path().string();
    if (folder.empty()) folder = ".";

    // A hidden name unique to this process; O_EXCL never reuses a temporary left by a crash.
    std::string temp;
    int fd = -1;
    int error = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
               std::to_string(++g_tempCounter);
        if (g_writeFault == WriteFault::CreateTemp) {
            return FailWrite(path, "cannot create a temporary file (injected fault)");
        }
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = errno;
        if (fd < 0 && error != EEXIST) break;
    }
    if (fd < 0)
        return FailWrite(path, "cannot create a temporary file in '" + folder + "': " + ErrnoText(error));

    auto abandon = [&](const std::string& reason) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return FailWrite(path, reason);
    };

    if (g_writeFault == WriteFault::WriteData) {
        WriteFully(fd, bytes.data(), bytes.size() / 2);
        return abandon("write failed (injected fault)");
    }
    if (!WriteFully(fd, bytes.data(), bytes.size())) return abandon(ErrnoText(errno));
    if (::fsync(fd) != 0) return abandon("flush failed: " + ErrnoText(errno));
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon("close failed: " + ErrnoText(errno));
    if (g_writeFault == WriteFault::BeforeRename) return abandon("rename failed (injected fault)");
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon("rename failed: " + ErrnoText(errno));
    SyncFolder(folder);
    return true;
}

bool File::Delete(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    Log::Error("File: cannot delete '" + path + "': " + ErrnoText(errno));
    return false;
}

bool File::SetAside(const std::string& path, std::string* setAsidePath) {
    const std::string base = path + ".corrupt-" + UtcStamp();
    std::string candidate = base;
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
        if (n > 9999) {
            Log::Error("File: cannot set aside '" + path + "': no free name beside it");
            return false;
        }
        candidate = base + "-" + std::to_string(n);
    }
    if (::rename(path.c_str(), candidate.c_str()) != 0) {
        Log::Error("File: cannot set aside '" + path + "': " + ErrnoText(errno));
        return false;
    }
    if (setAsidePath != nullptr) *setAsidePath = candidate;
    return true;
}

int File::RemoveStaleTemporaries(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return 0;
    int removed = 0;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        const std::size_t mark = name.rfind(".tmp-");
        if (name.size() < 2 || name[0] != '.' || mark == std::string::npos) continue;
        // ".<target>.tmp-<pid>-<counter>": the owner is stale when no process has its id.
        long pid = 0;
        std::size_t at = mark + 5;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < 100000000)
            pid = pid * 10 + (name[at++] - '0');
        if (at == mark + 5 || at >= name.size() || name[at] != '-' || pid <= 0) continue;
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
        if (!entry.is_regular_file(ec)) continue;
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    if (removed > 0)
        Log::Info("File: removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
                  " left by an interrupted write in '" + folder + "'");
    return removed;
}

void File::InjectWriteFaultForTests(WriteFault fault) { g_writeFault = fault; }

// ---- BinaryWriter -------------------------------------------------------------------------

namespace {
template <typename U>
void AppendLittleEndian(std::vector<std::uint8_t>& out, U value) {
    static_assert(std::is_unsigned_v<U>);
    for (std::size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
}  // namespace

void BinaryWriter::WriteU8(std::uint8_t value) { _bytes.push_back(value); }
void BinaryWriter::WriteBool(bool value) { _bytes.push_back(value ? 1 : 0); }
void BinaryWriter::WriteU16(std::uint16_t value) { AppendLittleEndian(_bytes, value); }
void BinaryWriter::WriteI16(std::int16_t value) {
    AppendLittleEndian(_bytes, static_cast<std::uint16_t>(value));
}
void BinaryWriter::WriteU32(std::uint32_t value) { AppendLittleEndian(_bytes, value); }
void BinaryWriter::WriteI32(std::int32_t value) {
    AppendLittleEndian(_bytes, static_cast<std::uint32_t>(value));
}
void BinaryWriter::WriteU64(std::uint64_t value) { AppendLittleEndian(_bytes, value); }
void BinaryWriter::WriteI64(std::int64_t value) {
    AppendLittleEndian(_bytes, static_cast<std::uint64_t>(value));
}
void BinaryWriter::WriteFloat(float value) {
    AppendLittleEndian(_bytes, std::bit_cast<std::uint32_t>(value));
}
void BinaryWriter::WriteDouble(double value) {
    AppendLittleEndian(_bytes, std::bit_cast<std::uint64_t>(value));
}

void BinaryWriter::WriteVarU32(std::uint32_t value) {
    while (value >= 0x80) {
        _bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    _bytes.push_back(static_cast<std::uint8_t>(value));
}

void BinaryWriter::WriteString(std::string_view text) {
    if (text.size() > 0x7FFFFFFF || !StoreDetail::IsValidUtf8(text)) {
        _ok = false;
        return;
    }
    WriteVarU32(static_cast<std::uint32_t>(text.size()));
    _bytes.insert(_bytes.end(), text.begin(), text.end());
}

void BinaryWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    _bytes.insert(_bytes.end(), bytes.begin(), bytes.end());
}

void BinaryWriter::WriteHeader(const RecordHeader& header) {
    for (char c : header.magic) _bytes.push_back(static_cast<std::uint8_t>(c));
    WriteU32(header.version);
}

// ---- BinaryReader -------------------------------------------------------------------------

void BinaryReader::Fail(std::string reason, std::size_t offset) {
    if (_error.empty()) _error = std::move(reason) + " at byte " + std::to_string(offset);
}

std::optional<std::span<const std::uint8_t>> BinaryReader::Take(std::size_t count, const char* what) {
    if (!Ok()) return std::nullopt;
    if (count > Remaining()) {
        Fail(std::string("truncated: ") + what + " needs " + std::to_string(count) + " bytes, " +
                 std::to_string(Remaining()) + " left",
             _offset);
        return std::nullopt;
    }
    auto taken = _bytes.subspan(_offset, count);
    _offset += count;
    return taken;
}

template <typename T>
std::optional<T> BinaryReader::ReadLittleEndian(const char* what) {
    using U = std::make_unsigned_t<T>;
    const auto bytes = Take(sizeof(T), what);
    if (!bytes) return std::nullopt;
    U value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<U>(value | (static_cast<U>((*bytes)[i]) << (8 * i)));
    return static_cast<T>(value);
}

std::optional<std::uint8_t> BinaryReader::ReadU8() { return ReadLittleEndian<std::uint8_t>("byte"); }

std::optional<bool> BinaryReader::ReadBool() {
    const std::size_t at = _offset;
    const auto byte = ReadU8();
    if (!byte) return std::nullopt;
    if (*byte > 1) {
        Fail("malformed: bool byte " + std::to_string(*byte), at);
        return std::nullopt;
    }
    return *byte == 1;
}

std::optional<std::uint16_t> BinaryReader::ReadU16() { return ReadLittleEndian<std::uint16_t>("uint16"); }
std::optional<std::int16_t> BinaryReader::ReadI16() { return ReadLittleEndian<std::int16_t>("int16"); }
std::optional<std::uint32_t> BinaryReader::ReadU32() { return ReadLittleEndian<std::uint32_t>("uint32"); }
std::optional<std::int32_t> BinaryReader::ReadI32() { return ReadLittleEndian<std::int32_t>("int32"); }
std::optional<std::uint64_t> BinaryReader::ReadU64() { return ReadLittleEndian<std::uint64_t>("uint64"); }
std::optional<std::int64_t> BinaryReader::ReadI64() { return ReadLittleEndian<std::int64_t>("int64"); }

std::optional<float> BinaryReader::ReadFloat() {
    const auto bits = ReadLittleEndian<std::uint32_t>("float");
    if (!bits) return std::nullopt;
    return std::bit_cast<float>(*bits);
}

std::optional<double> BinaryReader::ReadDouble() {
    const auto bits = ReadLittleEndian<std::uint64_t>("double");
    if (!bits) return std::nullopt;
    return std::bit_cast<double>(*bits);
}

std::optional<std::uint32_t> BinaryReader::ReadVarU32() {
    const std::size_t at = _offset;
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const auto byte = ReadLittleEndian<std::uint8_t>("variable-length integer");
        if (!byte) return std::nullopt;
        // The fifth byte carries only the top four bits of a 32-bit value.
        if (i == 4 && *byte > 0x0F) break;
        value |= static_cast<std::uint32_t>(*byte & 0x7F) << (7 * i);
        if ((*byte & 0x80) == 0) return value;
    }
    Fail("malformed: variable-length integer exceeds 32 bits", at);
    return std::nullopt;
}

std::optional<std::string> BinaryReader::ReadString() {
    const std::size_t at = _offset;
    const auto length = ReadVarU32();
    if (!length) return std::nullopt;
    const auto bytes = Take(*length, "string");
    if (!bytes) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!StoreDetail::IsValidUtf8(text)) {
        Fail("malformed: string is not valid UTF-8", at);
        return std::nullopt;
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> BinaryReader::ReadBytes(std::size_t count) {
    const auto bytes = Take(count, "raw bytes");
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::optional<std::uint32_t> BinaryReader::ReadHeader(const std::array<char, 4>& magic,
                                                      std::uint32_t maxVersion) {
    const std::size_t at = _offset;
    const auto tag = Take(4, "header tag");
    if (!tag) return std::nullopt;
    if (std::memcmp(tag->data(), magic.data(), 4) != 0) {
        Fail("not a '" + std::string(magic.data(), 4) + "' record", at);
        return std::nullopt;
    }
    const auto version = ReadU32();
    if (!version) return std::nullopt;
    if (*version == 0 || *version > maxVersion) {
        Fail("unsupported version " + std::to_string(*version) + " (this build reads 1 to " +
                 std::to_string(maxVersion) + ")",
             at + 4);
        return std::nullopt;
    }
    return version;
}

}  // namespace Engine
