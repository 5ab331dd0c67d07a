#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/InputReplay.h"

namespace Engine {

/// Reads a replay (docs/replay-format.md) as a stream, a line at a time, so a replay of any length
/// costs the same small memory. Bad lines are reported in one error line each (the first
/// kMaxReportedLines; one summary line says how many more were skipped) and skipped. A frame
/// number that jumps ahead of the lines that follow it is taken for the typo it is: that one line
/// is skipped, not everything after it. Main thread only.
class ReplayReader {
public:
    /// Opens a replay file. Nullptr with one error line when it cannot be opened, is not a regular
    /// file (a folder, a device, a pipe) or is larger than kMaxFileBytes.
    static std::unique_ptr<ReplayReader> Open(const std::string& path);
    /// Reads replay text held in memory; `sourceName` names it in error lines.
    static std::unique_ptr<ReplayReader> FromText(std::string text, const std::string& sourceName);

    ~ReplayReader();
    ReplayReader(const ReplayReader&) = delete;
    ReplayReader& operator=(const ReplayReader&) = delete;

    /// The next event in file order without taking it; nullptr once the replay is used up.
    const ReplayEntry* Peek();
    /// Takes the event Peek showed.
    void Pop();

    /// Lines of more bytes than this are refused (a replay line is a few dozen bytes).
    static constexpr std::size_t kMaxLineBytes = 1024;
    /// Replays larger than this are refused: a day of recorded play fits many times.
    static constexpr std::uint64_t kMaxFileBytes = 256ull << 20;
    /// Bad lines reported one by one; the rest are counted in one line at the end.
    static constexpr int kMaxReportedLines = 10;

private:
    ReplayReader(std::unique_ptr<std::istream> in, std::string sourceName);
    struct Candidate {
        ReplayEntry entry;
        int line = 0;
    };
    bool ReadLine(Candidate& out);
    void Fill();
    void Report(int line, const std::string& problem);

    std::unique_ptr<std::istream> _in;
    std::string _source;
    int _lineNumber = 0;
    std::uint64_t _bytesRead = 0;
    bool _ended = false;
    std::int64_t _lastFrame = 0;        // frame of the last event handed out
    std::optional<Candidate> _held;     // read, but not yet confirmed by the line after it
    std::optional<ReplayEntry> _ready;  // confirmed, waiting for Pop
    int _badLines = 0;
};

}  // namespace Engine
