#include "platform/store/ConfigFolder.h"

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
    return UserFolder::Resolve("ConfigFolder", "XDG_CONFIG_HOME", fs::path(".config"), g_override);
}

}  // namespace

const std::string& ConfigFolder::Path() {
    if (!g_resolved) g_resolved = Resolve();
    return *g_resolved;
}

void ConfigFolder::SetOverride(std::string dir) {
    g_override = std::move(dir);
    g_resolved.reset();
}

void ConfigFolder::ResetForTests() {
    g_override.clear();
    g_resolved.reset();
}

}  // namespace Engine
