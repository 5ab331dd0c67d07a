// The streaming reader of replay files: line syntax, ordering of frames, limits.

#include "platform/input/ReplayReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform/core/Log.h"

namespace Engine {

namespace {

// Splits at runs of spaces, tabs and carriage returns, so files with CRLF line ends read the same
// as those with LF. The returned views point into the caller's line and are valid only as long as
// its buffer is unchanged.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // Blanks at the end of the line leave j equal to i, and no empty word is stored.
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Accepts the text only if all of it is one number: "12abc" stops before the end and fails, and so
// does a value too large for T. On failure `out` may already have been written, so callers must
// not use it then.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars reads "inf" and "nan" as valid floats. They are refused here, which the range
        // checks in ParseEvent rely on, because every comparison with NaN is false.
        if (ec == std::errc{} && ptr == end && !std::isfinite(out)) return false;
    }
    return ec == std::errc{} && ptr == end;
}

// Parses the words after "F <frame>"; returns an empty string on success, else what is wrong.
std::string ParseEvent(const std::vector<std::string_view>& w, InputEvent& out) {
    using Type = InputEvent::Type;
    // Counts all words, including "F", the frame and the device: "F 12 key down Space" has 5.
    // ReadLine guarantees at least 3, so w[2] exists.
    const std::size_t n = w.size();
    // Reads two neighbouring words, so callers must test the word count first; the
    // short-circuiting conditions below depend on that order.
    auto vec = [&](std::size_t at, Vector2& v) {
        return ParseNumber(w[at], v.x) && ParseNumber(w[at + 1], v.y);
    };
    if (w[2] == "key") {
        if (n != 5 || (w[3] != "down" && w[3] != "up")) return "expected \"key down|up KeyName\"";
        const KeyCode key = KeyFromName(w[4]);
        if (key == KeyCode::None) return "unknown key \"" + std::string(w[4]) + "\"";
        out = w[3] == "down" ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key);
        return {};
    }
    if (w[2] == "mouse") {
        if (n < 4) return "expected a mouse action (down, up, move, pos, wheel)";
        if (w[3] == "down" || w[3] == "up") {
            int button = -1;
            if (n != 5 || !ParseNumber(w[4], button) || button < 0 || button > 2)
                return "expected \"mouse down|up 0|1|2\"";
            out = w[3] == "down" ? InputEvent::MouseDown(button) : InputEvent::MouseUp(button);
            return {};
        }
        if (w[3] == "move") {
            Vector2 delta, position;
            if ((n != 6 && n != 8) || !vec(4, delta) || (n == 8 && !vec(6, position)))
                return "expected \"mouse move DX DY [X Y]\"";
            // Eight words mean that a pointer position follows the movement; with six, the event
            // carries the movement alone.
            out = n == 8 ? InputEvent::MouseMoveTo(delta, position) : InputEvent::MouseMove(delta);
            return {};
        }
        if (w[3] == "pos") {
            Vector2 position;
            if (n != 6 || !vec(4, position)) return "expected \"mouse pos X Y\"";
            out = InputEvent::MousePositionAt(position);
            return {};
        }
        if (w[3] == "wheel") {
            float notches = 0.0f;
            if (n != 5 || !ParseNumber(w[4], notches)) return "expected \"mouse wheel NOTCHES\"";
            out = InputEvent::Wheel(notches);
            return {};
        }
        return "unknown mouse action \"" + std::string(w[3]) + "\"";
    }
    if (w[2] == "touch") {
        int finger = 0;
        Vector2 position;
        if (n != 7 || !ParseNumber(w[3], finger) || finger < 0 || !vec(5, position))
            return "expected \"touch ID began|moved|ended|canceled X Y\"";
        Type type;
        if (w[4] == "began")
            type = Type::TouchBegan;
        else if (w[4] == "moved")
            type = Type::TouchMoved;
        else if (w[4] == "ended")
            type = Type::TouchEnded;
        else if (w[4] == "canceled")
            type = Type::TouchCanceled;
        else
            return "unknown touch phase \"" + std::string(w[4]) + "\"";
        out = InputEvent::TouchAt(type, finger, position);
        return {};
    }
    if (w[2] == "pad") {
        if (n == 5 && (w[3] == "down" || w[3] == "up")) {
            // The replay leaves out the prefix of the printed names, so "A" is looked up as
            // "Pad:A".
            const PadButton button = PadButtonFromName("Pad:" + std::string(w[4]));
            if (button == PadButton::Count) return "unknown pad button \"" + std::string(w[4]) + "\"";
            out = w[3] == "down" ? InputEvent::PadDown(button) : InputEvent::PadUp(button);
            return {};
        }
        if (n == 6 && w[3] == "axis") {
            const PadAxis axis = PadAxisFromName("Pad:" + std::string(w[4]));
            if (axis == PadAxis::Count) return "unknown pad axis \"" + std::string(w[4]) + "\"";
            float value = 0.0f;
            // Triggers have no negative side: -0.5 is valid for LeftX but refused for LeftTrigger.
            const float low = IsTrigger(axis) ? 0.0f : -1.0f;
            if (!ParseNumber(w[5], value) || value < low || value > 1.0f)
                return "expected a pad axis value from " + std::string(IsTrigger(axis) ? "0" : "-1") +
                       " to 1";
            out = InputEvent::PadAxisAt(axis, value);
            return {};
        }
        return "expected \"pad down|up BUTTON\" or \"pad axis AXIS VALUE\"";
    }
    if (w[2] == "release") {
        if (n != 4 || w[3] != "all") return "expected \"release all\"";
        out = InputEvent::ReleaseAllInput();
        return {};
    }
    return "unknown device \"" + std::string(w[2]) + "\"";
}

}  // namespace

std::unique_ptr<ReplayReader> ReplayReader::Open(const std::string& path) {
    auto refuse = [&](const std::string& why) {
        Log::Error("Input replay: cannot read " + path + ": " + why);
        return nullptr;
    };
    // O_NONBLOCK: opening a pipe with no writer must not hang the game before it can refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(std::error_code(errno, std::generic_category()).message());
    struct stat info {};
    // The descriptor serves only to inspect the file and is closed before either refusal below;
    // the stream opens the path for itself.
    const bool statted = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!statted || !S_ISREG(info.st_mode)) return refuse("not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes)
        return refuse("larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*in) return refuse("cannot open it");
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<ReplayReader>(new ReplayReader(std::move(in), path));
}

std::unique_ptr<ReplayReader> ReplayReader::FromText(std::string text, const std::string& sourceName) {
    return std::unique_ptr<ReplayReader>(
        new ReplayReader(std::make_unique<std::istringstream>(std::move(text)), sourceName));
}

ReplayReader::ReplayReader(std::unique_ptr<std::istream> in, std::string sourceName)
    : _in(std::move(in)), _source(std::move(sourceName)) {}

ReplayReader::~ReplayReader() = default;

// Counts every bad line but logs only the first kMaxReportedLines; Fill logs the number of the
// others once the input is used up.
void ReplayReader::Report(int line, const std::string& problem) {
    ++_badLines;
    if (_badLines <= kMaxReportedLines)
        Log::Error("Input replay: " + _source + ":" + std::to_string(line) + ": " + problem +
                   "; line skipped");
}

// The next line that reads as an event, its frame not yet checked against its neighbours.
bool ReplayReader::ReadLine(Candidate& out) {
    // Leaves room for kMaxLineBytes, one further byte such as the \r of a CRLF line, and the null
    // that getline appends.
    char buffer[kMaxLineBytes + 2];
    while (!_ended) {
        // Open checks the size of a file up front; this check bounds what is really read and is
        // the only one for text from FromText. It runs before each line, so the line that crosses
        // the limit is still played.
        if (_bytesRead > kMaxFileBytes) {
            Log::Error("Input replay: " + _source + ": longer than " + std::to_string(kMaxFileBytes >> 20) +
                       " MiB; the rest is not played");
            _ended = true;
            break;
        }
        _in->getline(buffer, sizeof buffer);
        const std::streamsize got = _in->gcount();
        // An empty line still extracts its newline, so a count of zero with a stream that is not
        // good means nothing is left.
        if (got == 0 && !_in->good()) {
            _ended = true;
            break;
        }
        _bytesRead += static_cast<std::uint64_t>(got);
        ++_lineNumber;
        // getline sets failbit without eofbit when the buffer fills before a newline is found.
        if (_in->fail() && !_in->eof()) {
            // The line did not fit: drop the rest of it, up to its newline.
            _in->clear();
            // Without skipping to the newline, the tail of the long line would be read as a line
            // of its own and shift all later line numbers.
            std::uint64_t skipped = 0;
            for (int c = _in->get(); c != EOF && c != '\n'; c = _in->get()) ++skipped;
            _bytesRead += skipped + 1;
            Report(_lineNumber, "longer than " + std::to_string(kMaxLineBytes) + " bytes");
            continue;
        }
        // gcount() counts the newline when one ended the line (not at the end of the file).
        const std::string_view line(buffer, static_cast<std::size_t>(got) - (_in->eof() ? 0 : 1));
        const std::vector<std::string_view> w = SplitWords(line);
        if (w.empty() || w[0].starts_with('#')) continue;
        std::string problem;
        std::int64_t frame = 0;
        InputEvent event;
        // The tests run left to right, so w[1] is touched only when the word count allows it.
        if (w[0] != "F" || w.size() < 3 || !ParseNumber(w[1], frame) || frame < 1)
            problem = "expected \"F FRAME DEVICE ...\" with FRAME >= 1";
        else
            problem = ParseEvent(w, event);
        if (!problem.empty()) {
            Report(_lineNumber, problem);
            continue;
        }
        out = Candidate{{frame, event}, _lineNumber};
        return true;
    }
    return false;
}

// Frames never go backwards. A line is handed out only once the line after it is known: when
// that one goes back below it but not below the event before it, the held line is the odd one.
void ReplayReader::Fill() {
    Candidate next;
    while (!_ready) {
        // With nothing left to read, the held event has no successor that could contradict it and
        // is released as it stands. The following call finds nothing held and may log the summary.
        if (!ReadLine(next)) {
            if (_held) {
                _ready = _held->entry;
                _held.reset();
            } else if (_badLines > kMaxReportedLines) {
                Log::Error("Input replay: " + _source + ": " + std::to_string(_badLines - kMaxReportedLines) +
                           " more bad lines skipped");
                // Lowering the count keeps the summary from being logged again when Peek is called
                // after the end.
                _badLines = kMaxReportedLines;
            }
            return;
        }
        const std::int64_t frame = next.entry.frame;
        if (!_held) {
            if (frame < _lastFrame)
                Report(next.line,
                       "frame " + std::to_string(frame) + " comes after frame " + std::to_string(_lastFrame));
            else
                _held = next;
        } else if (frame >= _held->entry.frame) {
            _ready = _held->entry;
            _held = next;
        } else if (frame >= _lastFrame) {
            Report(_held->line,
                   "frame " + std::to_string(_held->entry.frame) + " jumps ahead of the lines after it");
            _held = next;
        } else {
            Report(next.line, "frame " + std::to_string(frame) + " comes after frame " +
                                  std::to_string(_held->entry.frame));
        }
    }
}

// Repeated calls return the same event, since Fill does nothing while one is ready. The pointer
// refers to the reader's own storage and must not be used after Pop.
const ReplayEntry* ReplayReader::Peek() {
    Fill();
    return _ready ? &*_ready : nullptr;
}

void ReplayReader::Pop() {
    if (!_ready) return;
    // Fill measures the next lines against this frame. It advances only here, and Fill confirms no
    // further event until the ready one is popped, so it is the frame just before the held line.
    _lastFrame = _ready->frame;
    _ready.reset();
}

}  // namespace Engine
