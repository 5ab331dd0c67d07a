#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Engine::UserFolder {

/// Resolves one of the game's per-user folders, as an absolute path without a trailing slash:
/// `override` if set (made absolute), else $`xdgVariable`/harnvik when that is absolute, else
/// $HOME/`homeFallback`/harnvik, else the working directory. Creates the folder and sweeps stale
/// temporaries from it; a failure is one error line that begins with `owner`, and the path is
/// still returned (writes into it then fail and say so).
std::string Resolve(std::string_view owner, const char* xdgVariable,
                    const std::filesystem::path& homeFallback, const std::string& override);

/// One of those folders, resolved at the first Path() and kept until the override changes (the
/// state behind DataFolder, ConfigFolder and StateFolder).
class Cached {
public:
    Cached(std::string_view owner, const char* xdgVariable, std::filesystem::path homeFallback)
        : _owner(owner), _xdgVariable(xdgVariable), _homeFallback(std::move(homeFallback)) {}

    const std::string& Path() {
        if (!_resolved) _resolved = Resolve(_owner, _xdgVariable, _homeFallback, _override);
        return *_resolved;
    }
    void SetOverride(std::string dir) {
        _override = std::move(dir);
        _resolved.reset();
    }
    void Reset() { SetOverride({}); }

private:
    std::string_view _owner;
    const char* _xdgVariable;
    std::filesystem::path _homeFallback;
    std::string _override;
    std::optional<std::string> _resolved;
};

}  // namespace Engine::UserFolder
