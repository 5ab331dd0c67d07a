/*
 * Wraps a baked mesh in a fixed 32-byte header and gives it back only when the header, size and
 * checksum all agree. On the way out, Write builds the whole file in memory through Encode and
 * hands it to an atomic write. On the way in, Read checks the file's kind and size, loads it and
 * lets Decode judge the bytes. Every refusal in Read ends the same way: the file is set aside
 * where possible, one error is logged and nullopt is returned.
 */
#include "platform/navigation/NavMeshCache.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/store/FileIO.h"

namespace Engine {
namespace {

constexpr std::uint32_t kMagic = 0x4D4E5648;  // "HVNM" read little-endian
// Byte offsets: tag 0, version 4, input hash 8, payload size 16, checksum 24, payload 32. Decode
// uses these as literals, so a change in Encode's order or widths has to be made there as well.
constexpr std::size_t kHeaderBytes = 4 + 4 + 8 + 8 + 8;

// Writes the lowest byte first whatever the host's byte order: the value 2 over 4 bytes becomes 02
// 00 00 00.
void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Does no bounds check; Decode calls it only once the full header is known to be present.
std::uint64_t Get(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    // Each byte is widened to 64 bits before the shift, because shifts reach 56 and a promoted int
    // would be too narrow.
    for (int i = 0; i < count; ++i)
        value |= static_cast<std::uint64_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    return value;
}

}  // namespace

// Passing one call's result as the next call's `hash` equals hashing both ranges joined together.
// An empty range returns `hash` unchanged, and the multiplication wraps modulo 2^64.
std::uint64_t NavMeshCache::Fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
    for (const std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::vector<std::uint8_t> NavMeshCache::Encode(std::uint64_t inputHash,
                                               std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderBytes + payload.size());
    Put(out, kMagic, 4);
    Put(out, kVersion, 4);
    Put(out, inputHash, 8);
    Put(out, payload.size(), 8);
    Put(out, Fnv1a(payload), 8);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::optional<std::vector<std::uint8_t>> NavMeshCache::Decode(std::span<const std::uint8_t> bytes,
                                                              std::uint64_t inputHash, std::string& why) {
    if (bytes.size() < kHeaderBytes) {
        why = "shorter than its header";
        return std::nullopt;
    }
    if (Get(bytes, 0, 4) != kMagic) {
        why = "not a navigation mesh cache";
        return std::nullopt;
    }
    if (Get(bytes, 4, 4) != kVersion) {
        why = "layout version " + std::to_string(Get(bytes, 4, 4)) + ", expected " + std::to_string(kVersion);
        return std::nullopt;
    }
    if (Get(bytes, 8, 8) != inputHash) {
        why = "baked from other scene content";
        return std::nullopt;
    }
    // A file of exactly 32 bytes gives an empty payload here, which the checksum test below
    // refuses even if the sums agree.
    const std::span<const std::uint8_t> payload = bytes.subspan(kHeaderBytes);
    if (Get(bytes, 16, 8) != payload.size()) {
        why = "truncated or padded (size does not match its header)";
        return std::nullopt;
    }
    // Detour needs at least its own header; the checksum then vouches for the rest.
    if (payload.empty() || Get(bytes, 24, 8) != Fnv1a(payload)) {
        why = "checksum mismatch";
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(payload.begin(), payload.end());
}

std::optional<std::vector<std::uint8_t>> NavMeshCache::Read(const std::string& path,
                                                            std::uint64_t inputHash) {
    std::string why;
    std::optional<std::vector<std::uint8_t>> payload;
    struct stat info {};
    // Kind and size are tested before loading, so an oversized file is never pulled into memory.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) {
        why = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    } else if (const auto bytes = File::ReadAllBytes(path)) {
        payload = Decode(*bytes, inputHash, why);
    } else {
        why = "unreadable";
    }
    if (payload) return payload;
    std::string aside;
    if (File::SetAside(path, &aside))
        Log::Error("NavigationService: cached navigation mesh '" + path + "' is damaged (" + why +
                   "); set aside as '" + aside + "', baking it again.");
    else
        Log::Error("NavigationService: cached navigation mesh '" + path + "' is damaged (" + why +
                   "); baking it again.");
    return std::nullopt;
}

bool NavMeshCache::Write(const std::string& path, std::uint64_t inputHash,
                         std::span<const std::uint8_t> payload) {
    std::error_code ec;
    // The error code overload keeps a failure from throwing; `ec` is not examined, and the caller
    // learns the outcome from the write alone.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::vector<std::uint8_t> file = Encode(inputHash, payload);
    return File::WriteAllBytesAtomic(path, file);
}

}  // namespace Engine
