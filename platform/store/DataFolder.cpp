#include "platform/store/DataFolder.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "platform/store/UserFolder.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

std::string g_override;
std::optional<std::string> g_resolved;

std::string Resolve() {
    return UserFolder::Resolve("DataFolder", "XDG_DATA_HOME", fs::path(".local") / "share", g_override);
}

}  // namespace

const std::string& DataFolder::Path() {
    if (!g_resolved) g_resolved = Resolve();
    return *g_resolved;
}

void DataFolder::SetOverride(std::string dir) {
    g_override = std::move(dir);
    g_resolved.reset();
}

void DataFolder::ResetForTests() {
    g_override.clear();
    g_resolved.reset();
}

}  // namespace Engine
