#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine::UserFolder {

/// Resolves one of the game's per-user folders, as an absolute path without a trailing slash:
/// `override` if set (made absolute), else $`xdgVariable`/harnvik when that is absolute, else
/// $HOME/`homeFallback`/harnvik, else the working directory. Creates the folder and sweeps stale
/// temporaries from it; a failure is one error line that begins with `owner`, and the path is
/// still returned (writes into it then fail and say so).
std::string Resolve(std::string_view owner, const char* xdgVariable,
                    const std::filesystem::path& homeFallback, const std::string& override);

}  // namespace Engine::UserFolder
