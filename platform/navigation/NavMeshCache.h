#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine {

/// The on-disk form of a baked navigation mesh: a header (tag "HVNM", layout version, the hash of
/// the bake's input, payload size, a 64-bit checksum of the payload) followed by Detour's tile
/// data. The checksum covers every payload byte, so a damaged file is refused before Detour reads
/// it (Detour trusts its data and crashes on a flipped byte).
class NavMeshCache {
public:
    /// Header plus payload, ready to be written.
    static std::vector<std::uint8_t> Encode(std::uint64_t inputHash, std::span<const std::uint8_t> payload);

    /// The payload of a cache file made by Encode for `inputHash`; nullopt with the reason in `why`
    /// when the header, the size or the checksum does not match. Never reads outside `bytes`.
    static std::optional<std::vector<std::uint8_t>> Decode(std::span<const std::uint8_t> bytes,
                                                           std::uint64_t inputHash, std::string& why);

    /// Reads `path` (at most kMaxFileBytes) and decodes it. A file that cannot be used is set aside
    /// beside itself ("<name>.corrupt-<time>") with one error line, so the next launch bakes afresh
    /// instead of meeting it again.
    static std::optional<std::vector<std::uint8_t>> Read(const std::string& path, std::uint64_t inputHash);

    /// Writes `payload` to `path` with the store's atomic write; creates the folder. False (with
    /// an error line from the store) when it could not be written.
    static bool Write(const std::string& path, std::uint64_t inputHash,
                      std::span<const std::uint8_t> payload);

    /// FNV-1a over `bytes`, continuing from `hash`.
    static std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes,
                               std::uint64_t hash = 1469598103934665603ull);

    /// Larger files are not navigation meshes of this game.
    static constexpr std::uint64_t kMaxFileBytes = 256ull << 20;
    /// Layout version; it is part of the input hash too.
    static constexpr std::uint32_t kVersion = 2;
};

}  // namespace Engine
