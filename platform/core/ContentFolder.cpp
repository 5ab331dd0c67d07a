/*
 * Builds an ordered list of candidate folders and takes the first that has a scenes folder in it.
 * Locate supplies the environment variable and the executable's folder, Places turns them into
 * normalised paths, and Find tests them. The chosen mark on a place decides whether a failed test
 * ends the search or moves on to the next place.
 */
#include "platform/core/ContentFolder.h"

#include <cstdlib>
#include <system_error>

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Dots are resolved in the text alone, so /opt/game/bin/../share/harnvik becomes
// /opt/game/share/harnvik without following links. Trailing slashes go, but a lone / stays.
std::string Normal(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The error code overload makes a missing or unreadable folder answer false instead of throwing.
bool HoldsContent(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(fs::path(path) / "scenes", ec);
}

}  // namespace

std::vector<ContentFolder::Place> ContentFolder::Places(const std::string& flag, const char* variable,
                                                        const fs::path& executableDir) {
    std::vector<Place> places;
    if (!flag.empty()) places.push_back({Normal(flag), "--content-dir", true});
    if (variable != nullptr && *variable != '\0')
        places.push_back({Normal(variable), "HARNVIK_CONTENT_DIR", true});
    if (!executableDir.empty()) {
        places.push_back({Normal(executableDir / "content"), "beside the executable", false});
        places.push_back(
            {Normal(executableDir / ".." / "share" / "harnvik"), "installed data folder", false});
    }
    return places;
}

std::optional<std::string> ContentFolder::Find(const std::vector<Place>& places, std::string& error) {
    std::string looked;
    for (const Place& place : places) {
        if (HoldsContent(place.path)) return place.path;
        // Going on from here could start the game with other content than the player named.
        if (place.chosen) {
            error = "no game content in '" + place.path + "' (from " + place.origin +
                    "): it has no scenes folder";
            return std::nullopt;
        }
        looked += (looked.empty() ? "" : ", ") + ("'" + place.path + "' (" + place.origin + ")");
    }
    error = "no game content found; looked in " + (looked.empty() ? std::string("no place") : looked) +
            "; give --content-dir DIR or set HARNVIK_CONTENT_DIR";
    return std::nullopt;
}

std::optional<std::string> ContentFolder::Locate(const std::string& flag, std::string& error) {
    return Find(Places(flag, std::getenv("HARNVIK_CONTENT_DIR"), ExecutableDir()), error);
}

fs::path ContentFolder::ExecutableDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // An empty path makes Places leave out both folders that depend on the executable.
    if (ec || self.empty()) return {};
    return self.parent_path();
}

}  // namespace Engine
