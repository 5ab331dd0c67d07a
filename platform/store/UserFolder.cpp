/*
 * Turns an override or the environment into a folder path that is ready for use. Resolve takes the
 * override when there is one and otherwise asks FromEnvironment, then tidies the path, creates the
 * folder and clears old temporaries from it. Failures are logged and not returned, so the caller
 * gets a path either way.
 */
#include "platform/store/UserFolder.h"

#include <cstdlib>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/store/FileIO.h"

namespace Engine::UserFolder {
namespace {

namespace fs = std::filesystem;

fs::path FromEnvironment(std::string_view owner, const char* xdgVariable, const fs::path& homeFallback) {
    // An empty or relative XDG variable is invalid and must be ignored.
    const char* xdg = std::getenv(xdgVariable);
    if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) return fs::path(xdg) / "harnvik";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return fs::path(home) / homeFallback / "harnvik";
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    Log::Info(std::string(owner) + ": neither " + xdgVariable +
              " nor HOME is set; using the working directory");
    return (ec ? fs::path(".") : cwd) / "harnvik";
}

}  // namespace

std::string Resolve(std::string_view owner, const char* xdgVariable, const fs::path& homeFallback,
                    const std::string& override) {
    std::error_code ec;
    fs::path dir =
        override.empty() ? FromEnvironment(owner, xdgVariable, homeFallback) : fs::absolute(override, ec);
    // Making the path absolute needs the working directory and can fail; the override is then used
    // as given and may stay relative.
    if (ec) dir = override;
    // "/a/./b/../c/" becomes "/a/c/" here, and the loop then drops the last slash. It stops at one
    // character so that "/" survives.
    std::string text = dir.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();

    ec.clear();
    fs::create_directories(text, ec);
    if (ec) {
        Log::Error(std::string(owner) + ": cannot create '" + text + "': " + ec.message());
    } else if (!fs::is_directory(text, ec)) {
        Log::Error(std::string(owner) + ": '" + text + "' exists but is not a folder");
    } else {
        File::RemoveStaleTemporaries(text);
    }
    return text;
}

}  // namespace Engine::UserFolder
