/*
 * Copies the files named in an asset tree's list into a real folder, using the stamp as the mark
 * of a complete copy. Mirror reads the list, stops early if the kept stamp matches, and otherwise
 * deletes that stamp, copies file by file and writes the new stamp last. Sources are read through
 * SDL, since package assets have no ordinary path, while the destination goes through File. On
 * Android, PreparePlatformFolders runs this and publishes the resulting folders as environment
 * variables.
 */
#include "platform/store/AssetMirror.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <sstream>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/FileIO.h"

namespace Engine {
namespace {

// An empty root must not add a slash: "/content-files.txt" would be an absolute path, no longer
// relative to the package.
std::string AssetPath(const std::string& root, const std::string& relative) {
    return root.empty() ? relative : root + "/" + relative;
}

// The whole asset through SDL's reader (package assets on Android, plain files elsewhere).
std::optional<std::vector<std::uint8_t>> ReadAsset(const std::string& path, std::string& error) {
    SDL_RWops* in = SDL_RWFromFile(path.c_str(), "rb");
    // `error` is written only when opening fails. An empty asset gives an empty vector, which is
    // distinct from nullopt.
    if (!in) {
        error = SDL_GetError();
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[64 * 1024];
    for (std::size_t n; (n = SDL_RWread(in, chunk, 1, sizeof chunk)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    SDL_RWclose(in);
    return bytes;
}

// Compares whole path components, so "a..b" passes while "a/../b" is refused even though it would
// stay inside the tree. Backslashes are refused because the list separates folders with '/'.
bool SafeRelative(const std::string& path) {
    const std::filesystem::path p(path);
    if (path.empty() || p.is_absolute() || path.find('\\') != std::string::npos) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

AssetMirror::Result Failed(const std::string& what) {
    Log::Error("AssetMirror: " + what);
    return AssetMirror::Result::Failed;
}

}  // namespace

AssetMirror::Result AssetMirror::Mirror(const std::string& assetRoot, const std::string& destination) {
    std::string error;
    const std::string listPath = AssetPath(assetRoot, ListName);
    const auto list = ReadAsset(listPath, error);
    if (!list) return Failed("cannot read '" + listPath + "' (" + error + ")");
    std::istringstream lines(std::string(list->begin(), list->end()));
    std::string stamp, line;
    // Takes the first line off the stream, so the copy loop below starts at the first path. The
    // stamp is compared and stored byte for byte.
    std::getline(lines, stamp);
    if (stamp.empty()) return Failed("'" + listPath + "' has no stamp on its first line");

    const std::string stampPath = destination + "/" + StampName;
    // A first run has no stamp, and ReadAllBytes would log an error for the missing file, so
    // existence is checked first.
    if (File::Exists(stampPath)) {
        if (const auto kept = File::ReadAllBytes(stampPath);
            kept && std::string(kept->begin(), kept->end()) == stamp)
            return Result::UpToDate;
    }
    std::error_code ec;
    std::filesystem::create_directories(destination, ec);
    if (ec) return Failed("cannot create '" + destination + "' (" + ec.message() + ")");
    File::Delete(stampPath);  // a copy cut short must not pass for a whole one

    while (std::getline(lines, line)) {
        // Accepts lists with CRLF line ends; otherwise the '\r' would become part of the file
        // name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Checked before the entry is read or written. Files copied earlier remain, but with no
        // new stamp written the next run does not count them as a finished copy.
        if (!SafeRelative(line)) return Failed("'" + listPath + "' lists '" + line + "', outside the tree");
        const auto bytes = ReadAsset(AssetPath(assetRoot, line), error);
        if (!bytes) return Failed("cannot read '" + AssetPath(assetRoot, line) + "' (" + error + ")");
        const std::filesystem::path target = std::filesystem::path(destination) / line;
        // WriteAllBytesAtomic needs an existing folder, so "scenes/menu.json" first gets its
        // "scenes" folder. A folder that already exists is not an error.
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) return Failed("cannot create '" + target.parent_path().string() + "' (" + ec.message() + ")");
        // The write has already logged its reason, so the result is returned without a second
        // error line.
        if (!File::WriteAllBytesAtomic(target.string(), *bytes)) return Result::Failed;
    }
    const std::span<const std::uint8_t> stampBytes(reinterpret_cast<const std::uint8_t*>(stamp.data()),
                                                   stamp.size());
    return File::WriteAllBytesAtomic(stampPath, stampBytes) ? Result::Copied : Result::Failed;
}

void PreparePlatformFolders() {
#ifdef __ANDROID__
    const char* storage = SDL_AndroidGetInternalStoragePath();
    if (!storage) {
        Log::Error(std::string("AssetMirror: no internal storage (") + SDL_GetError() + ")");
        return;
    }
    const std::string root(storage);
    // The final 0 keeps a value that is already set in the environment. These must be set before
    // the user folders are first resolved, because a resolved path is kept.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        setenv(variable, root.c_str(), 0);
    const std::string content = root + "/content";
    // UpToDate counts as success too: the content folder is usable whether or not this run copied
    // anything.
    if (AssetMirror::Mirror("", content) != AssetMirror::Result::Failed)
        setenv("HARNVIK_CONTENT_DIR", content.c_str(), 0);
#endif
}

}  // namespace Engine
