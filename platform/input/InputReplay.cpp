// Replay files and recordings: the line format of docs/replay-format.md.

#include "platform/input/InputReplay.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace Engine {

namespace {

std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if constexpr (std::is_floating_point_v<T>) {
        if (ec == std::errc{} && ptr == end && !std::isfinite(out)) return false;
    }
    return ec == std::errc{} && ptr == end;
}

std::string FormatFloat(float v) {
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    (void)ec;
    return std::string(buffer, ptr);
}

// Parses the words after "F <frame>"; returns an empty string on success, else what is wrong.
std::string ParseEvent(const std::vector<std::string_view>& w, InputEvent& out) {
    using Type = InputEvent::Type;
    const std::size_t n = w.size();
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
    if (w[2] == "release") {
        if (n != 4 || w[3] != "all") return "expected \"release all\"";
        out = InputEvent::ReleaseAllInput();
        return {};
    }
    return "unknown device \"" + std::string(w[2]) + "\"";
}

}  // namespace

std::vector<ReplayEntry> ParseReplay(std::string_view text, const std::string& sourceName) {
    std::vector<ReplayEntry> entries;
    std::int64_t lastFrame = 0;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const std::vector<std::string_view> w = SplitWords(line);
        if (w.empty() || w[0].starts_with('#')) continue;

        std::string problem;
        std::int64_t frame = 0;
        InputEvent event;
        if (w[0] != "F" || w.size() < 3 || !ParseNumber(w[1], frame) || frame < 1)
            problem = "expected \"F FRAME DEVICE ...\" with FRAME >= 1";
        else if (frame < lastFrame)
            problem = "frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame);
        else
            problem = ParseEvent(w, event);
        if (!problem.empty()) {
            Log::Error("Input replay: " + sourceName + ":" + std::to_string(lineNumber) + ": " + problem +
                       "; line skipped");
            continue;
        }
        lastFrame = frame;
        entries.push_back({frame, event});
    }
    return entries;
}

std::string FormatReplayEvent(std::int64_t frame, const InputEvent& e) {
    using Type = InputEvent::Type;
    std::string s = "F " + std::to_string(frame) + " ";
    auto xy = [](Vector2 v) { return FormatFloat(v.x) + " " + FormatFloat(v.y); };
    const int mouse0 = static_cast<int>(KeyCode::Mouse0);
    const int key = static_cast<int>(e.key);
    const bool isMouseButton = key >= mouse0 && key <= mouse0 + 2;
    switch (e.type) {
        case Type::KeyDown:
        case Type::KeyUp: {
            const char* dir = e.type == Type::KeyDown ? "down " : "up ";
            if (isMouseButton) return s + "mouse " + dir + std::to_string(key - mouse0);
            return s + "key " + dir + std::string(KeyName(e.key));
        }
        case Type::MouseMove:
            return s + "mouse move " + xy(e.delta) + (e.hasPosition ? " " + xy(e.position) : "");
        case Type::MousePosition:
            return s + "mouse pos " + xy(e.position);
        case Type::MouseWheel:
            return s + "mouse wheel " + FormatFloat(e.wheel);
        case Type::TouchBegan:
            return s + "touch " + std::to_string(e.fingerId) + " began " + xy(e.position);
        case Type::TouchMoved:
            return s + "touch " + std::to_string(e.fingerId) + " moved " + xy(e.position);
        case Type::TouchEnded:
            return s + "touch " + std::to_string(e.fingerId) + " ended " + xy(e.position);
        case Type::TouchCanceled:
            return s + "touch " + std::to_string(e.fingerId) + " canceled " + xy(e.position);
        case Type::ReleaseAll:
            return s + "release all";
    }
    return s;
}

bool InputService::StartReplay(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Input replay: cannot read " + path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return StartReplayFromText(text.str(), path);
}

bool InputService::StartReplayFromText(std::string_view text, const std::string& sourceName) {
    _replay.clear();
    for (ReplayEntry& e : ParseReplay(text, sourceName)) _replay.push_back({e.frame, e.event});
    _replayBase = _frame;
    _replayStarted = true;
    _replayActive = true;
    Log::Info("Input: replaying " + std::to_string(_replay.size()) + " events from " + sourceName);
    return true;
}

void InputService::StopReplay() {
    _replay.clear();
    _replayActive = false;
    _replayStarted = false;
}

bool InputService::StartRecording(const std::string& path) {
    StopRecording();
    auto out = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*out) {
        Log::Error("Input recording: cannot write " + path);
        return false;
    }
    *out << "# Harnvik input recording: F FRAME DEVICE ... (see docs/replay-format.md)\n";
    _record = std::move(out);
    _recordPath = path;
    _recordBase = _frame;
    return true;
}

void InputService::StopRecording() {
    if (!_record) return;
    _record->flush();
    if (!*_record) Log::Error("Input recording: writing " + _recordPath + " failed");
    _record.reset();
}

void InputService::RecordEvent(const InputEvent& event) {
    if (!_record) return;
    *_record << FormatReplayEvent(_frame - _recordBase, event) << '\n';
}

}  // namespace Engine
