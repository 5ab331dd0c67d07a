/*
 * Forwards every call to one process-wide cached folder, built on first use, so an override set
 * before the first Path() keeps the default folder from being resolved.
 */
#include "platform/store/StateFolder.h"

#include <filesystem>
#include <utility>

#include "platform/store/UserFolder.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

UserFolder::Cached& Folder() {
    static UserFolder::Cached folder("StateFolder", "XDG_STATE_HOME", fs::path(".local") / "state");
    return folder;
}

}  // namespace

const std::string& StateFolder::Path() { return Folder().Path(); }

void StateFolder::SetOverride(std::string dir) { Folder().SetOverride(std::move(dir)); }

void StateFolder::ResetForTests() { Folder().Reset(); }

}  // namespace Engine
