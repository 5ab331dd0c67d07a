#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace Engine {

/// One timed event of a replay: applied at the BeginFrame of `frame` (1 = first frame played).
struct ReplayEntry {
    std::int64_t frame = 1;
    InputEvent event;
};

/// Parses replay text (docs/replay-format.md). Each bad line gets one error line naming
/// `sourceName` and the line number, and is skipped; the rest is returned in file order.
std::vector<ReplayEntry> ParseReplay(std::string_view text, const std::string& sourceName);

/// One line of the replay format for an event (no newline). Floats round-trip exactly.
std::string FormatReplayEvent(std::int64_t frame, const InputEvent& event);

}  // namespace Engine
