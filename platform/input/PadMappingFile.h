#pragma once

#include <string>
#include <string_view>

namespace Engine {

/// Game pad mapping text: one pad a line, "GUID,Name,element:binding,...", as SDL's game-controller
/// layer reads it (content/gamecontrollerdb.txt; the player's own gamecontrollerdb.txt in the
/// config folder). Blank lines and lines starting with '#' are ignored. Checking is separate from
/// loading so a bad line is named before SDL, which skips such lines without a word, loads the file.
class PadMappingFile {
public:
    /// Checks every line; each bad one gets one error line "Pad mappings: <source>:<line>: <what>;
    /// line skipped" (the first kMaxReportedLines, then one line with the count of the rest).
    /// Returns the number of good mapping lines.
    static int Check(std::string_view text, const std::string& sourceName);
    /// What is wrong with one mapping line, or "" when it reads as a mapping.
    static std::string Problem(std::string_view line);

    /// Files larger than this are refused (the largest public collections are well under 1 MiB).
    static constexpr std::size_t kMaxFileBytes = 4u << 20;
    static constexpr int kMaxReportedLines = 10;
};

}  // namespace Engine
