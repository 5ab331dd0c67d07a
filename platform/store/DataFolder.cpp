#include "platform/store/DataFolder.h"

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
    // An empty or relative XDG_DATA_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) return fs::path(xdg) / "harnvik";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return fs::path(home) / ".local" / "share" / "harnvik";
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    Log::Info("DataFolder: neither XDG_DATA_HOME nor HOME is set; using the working directory");
    return (ec ? fs::path(".") : cwd) / "harnvik";
}

std::string Resolve() {
    fs::path dir;
    if (!g_override.empty()) {
        std::error_code ec;
        dir = fs::absolute(g_override, ec);
        if (ec) dir = g_override;
    } else {
        dir = FromEnvironment();
    }
    std::string text = dir.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();

    std::error_code ec;
    fs::create_directories(text, ec);
    if (ec) {
        Log::Error("DataFolder: cannot create '" + text + "': " + ec.message());
    } else if (!fs::is_directory(text, ec)) {
        Log::Error("DataFolder: '" + text + "' exists but is not a folder");
    } else {
        File::RemoveStaleTemporaries(text);
    }
    return text;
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
