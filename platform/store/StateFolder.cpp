#include "platform/store/StateFolder.h"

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
    return UserFolder::Resolve("StateFolder", "XDG_STATE_HOME", fs::path(".local") / "state", g_override);
}

}  // namespace

const std::string& StateFolder::Path() {
    if (!g_resolved) g_resolved = Resolve();
    return *g_resolved;
}

void StateFolder::SetOverride(std::string dir) {
    g_override = std::move(dir);
    g_resolved.reset();
}

void StateFolder::ResetForTests() {
    g_override.clear();
    g_resolved.reset();
}

}  // namespace Engine
