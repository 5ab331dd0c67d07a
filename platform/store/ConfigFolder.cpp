#include "platform/store/ConfigFolder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"
#include "platform/store/FileIO.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

std::string g_override;
std::optional<std::string> g_resolved;

fs::path FromEnvironment() {
    // An empty or relative XDG_CONFIG_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) return fs::path(xdg) / "harnvik";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return fs::path(home) / ".config" / "harnvik";
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    Log::Info("ConfigFolder: neither XDG_CONFIG_HOME nor HOME is set; using the working directory");
    return (ec ? fs::path(".") : cwd) / "harnvik";
}

std::string Resolve() {
    std::error_code ec;
    fs::path dir = g_override.empty() ? FromEnvironment() : fs::absolute(g_override, ec);
    if (ec) dir = g_override;
    std::string text = dir.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    fs::create_directories(text, ec);
    if (ec) {
        Log::Error("ConfigFolder: cannot create '" + text + "': " + ec.message());
    } else if (!fs::is_directory(text, ec)) {
        Log::Error("ConfigFolder: '" + text + "' exists but is not a folder");
    } else {
        File::RemoveStaleTemporaries(text);
    }
    return text;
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
