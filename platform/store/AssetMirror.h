#pragma once

#include <string>

namespace Engine {

/// Copies a read-only asset tree into a real folder, so that code which opens content by path can
/// read it. On a phone the tree is the app package's assets (SDL reads them with SDL_RWFromFile
/// and a relative path); on a desktop any folder works the same way, which is how it is tested.
///
/// The tree lists its own files in "content-files.txt": the first line is a stamp (any text that
/// changes when the content does), each further line one path relative to the tree's root, with
/// '/' between folders. The copy is made again only when the stamp differs from the one kept in
/// the destination's ".stamp" file, which is written last, so an interrupted copy is redone at the
/// next start. Paths that are absolute or climb out with ".." are refused.
class AssetMirror {
public:
    AssetMirror() = delete;

    static constexpr const char* ListName = "content-files.txt";
    static constexpr const char* StampName = ".stamp";

    enum class Result { Copied, UpToDate, Failed };
    /// Mirrors `assetRoot` ("" for the package's own root) into `destination`, creating folders
    /// as needed. Failed comes with one error line naming the file and the reason.
    static Result Mirror(const std::string& assetRoot, const std::string& destination);
};

/// Start-up step of the platforms whose content and user folders are not ordinary paths, run
/// before the command line is read. On Android: the XDG data, config and state folders and
/// HARNVIK_CONTENT_DIR point into the app's internal storage, and the content is mirrored there
/// from the package's assets. Does nothing on desktops.
void PreparePlatformFolders();

}  // namespace Engine
