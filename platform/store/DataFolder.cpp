/*
 * Forwards the data folder's path, override and reset to one shared UserFolder::Cached object.
 */
#include "platform/store/DataFolder.h"

#include <filesystem>
#include <utility>

#include "platform/store/UserFolder.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Built on first call, so callers in other static initialisers still find it constructed.
UserFolder::Cached& Folder() {
    static UserFolder::Cached folder("DataFolder", "XDG_DATA_HOME", fs::path(".local") / "share");
    return folder;
}

}  // namespace

const std::string& DataFolder::Path() { return Folder().Path(); }

void DataFolder::SetOverride(std::string dir) { Folder().SetOverride(std::move(dir)); }

void DataFolder::ResetForTests() { Folder().Reset(); }

}  // namespace Engine
