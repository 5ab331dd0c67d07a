/*
 * Forwards the configuration folder's path, override and reset to one shared UserFolder::Cached
 * object.
 */
#include "platform/store/ConfigFolder.h"

#include <filesystem>
#include <utility>

#include "platform/store/UserFolder.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// A function-local static is built on first call, so it does not depend on static initialisation
// order.
UserFolder::Cached& Folder() {
    static UserFolder::Cached folder("ConfigFolder", "XDG_CONFIG_HOME", fs::path(".config"));
    return folder;
}

}  // namespace

const std::string& ConfigFolder::Path() { return Folder().Path(); }

void ConfigFolder::SetOverride(std::string dir) { Folder().SetOverride(std::move(dir)); }

void ConfigFolder::ResetForTests() { Folder().Reset(); }

}  // namespace Engine
