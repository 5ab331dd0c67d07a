// Replay files and recordings: the line format of docs/replay-format.md.

#include "platform/input/InputReplay.h"

#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/ReplayReader.h"

namespace Engine {

namespace {

// Called without a precision, to_chars writes the shortest text that reads back as exactly the
// same float, whatever the locale, so recorded values lose nothing: 0.1f becomes "0.1".
std::string FormatFloat(float v) {
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    (void)ec;
    return std::string(buffer, ptr);
}

}  // namespace

// Drains the streaming reader into a vector, copying each entry before Pop moves past it.
std::vector<ReplayEntry> ParseReplay(std::string_view text, const std::string& sourceName) {
    std::vector<ReplayEntry> entries;
    const auto reader = ReplayReader::FromText(std::string(text), sourceName);
    for (const ReplayEntry* e = reader->Peek(); e != nullptr; e = reader->Peek()) {
        entries.push_back(*e);
        reader->Pop();
    }
    return entries;
}

// Builds one line without its newline; pressing Space in frame 12 gives "F 12 key down Space".
std::string FormatReplayEvent(std::int64_t frame, const InputEvent& e) {
    using Type = InputEvent::Type;
    std::string s = "F " + std::to_string(frame) + " ";
    auto xy = [](Vector2 v) { return FormatFloat(v.x) + " " + FormatFloat(v.y); };
    const int mouse0 = static_cast<int>(KeyCode::Mouse0);
    const int key = static_cast<int>(e.key);
    // Mouse buttons share the key table but get their own wording: Mouse1 going down is written as
    // "mouse down 1".
    const bool isMouseButton = key >= mouse0 && key <= mouse0 + 2;
    switch (e.type) {
        case Type::KeyDown:
        case Type::KeyUp: {
            const char* dir = e.type == Type::KeyDown ? "down " : "up ";
            if (isMouseButton) return s + "mouse " + dir + std::to_string(key - mouse0);
            return s + "key " + dir + std::string(KeyName(e.key));
        }
        case Type::MouseMove:
            // The position is added only when the event has one, so a move carries two numbers or
            // four.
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
        case Type::PadButtonDown:
        case Type::PadButtonUp:
            // Replay lines name pad buttons and axes without the "Pad:" of their printed names.
            return s + (e.type == Type::PadButtonDown ? "pad down " : "pad up ") +
                   std::string(PadButtonName(e.padButton).substr(4));
        case Type::PadAxisMotion:
            return s + "pad axis " + std::string(PadAxisName(e.padAxis).substr(4)) + " " +
                   FormatFloat(e.value);
    }
    // Every listed type returns inside the switch; only a value outside the enumeration gets here.
    return s;
}

// When the file cannot be opened, a replay already running carries on untouched.
bool InputService::StartReplay(const std::string& path) {
    std::unique_ptr<ReplayReader> reader = ReplayReader::Open(path);
    if (!reader) return false;
    BeginReplay(std::move(reader), path);
    return true;
}

bool InputService::StartReplayFromText(std::string_view text, const std::string& sourceName) {
    BeginReplay(ReplayReader::FromText(std::string(text), sourceName), sourceName);
    return true;
}

void InputService::BeginReplay(std::unique_ptr<ReplayReader> reader, const std::string& sourceName) {
    _replay = std::move(reader);
    // Replay frames count from here: started at _frame 40, the next frame begun is 41, and 41 - 40
    // makes it replay frame 1.
    _replayBase = _frame;
    _replayStarted = true;
    _replayActive = true;
    Log::Info("Input: replaying " + sourceName);
}

void InputService::StopReplay() {
    _replay.reset();
    _replayActive = false;
    // Clearing this as well is what separates a stopped replay from a finished one, which still
    // shuts the devices out.
    _replayStarted = false;
}

bool InputService::StartRecording(const std::string& path) {
    // The old recording is closed first, so the same path can be reused; if the new file then
    // fails to open, nothing is being recorded.
    StopRecording();
    auto out = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*out) {
        Log::Error("Input recording: cannot write " + path);
        return false;
    }
    *out << "# Harnvik input recording: F FRAME DEVICE ... (see docs/replay-format.md)\n";
    // Stored only after the open succeeded, because a non-null _record is what Recording()
    // reports.
    _record = std::move(out);
    _recordPath = path;
    _recordBase = _frame;
    return true;
}

void InputService::StopRecording() {
    if (!_record) return;
    // Flushing before the check brings out errors of text still buffered; stream errors stick, so
    // earlier failed writes are reported here too.
    _record->flush();
    if (!*_record) Log::Error("Input recording: writing " + _recordPath + " failed");
    _record.reset();
}

void InputService::RecordEvent(const InputEvent& event) {
    if (!_record) return;
    *_record << FormatReplayEvent(_frame - _recordBase, event) << '\n';
}

}  // namespace Engine
