/*
 * Sends each log line to standard error and to one optional sink, both controlled by file-wide
 * state. LogCapture borrows that state: it puts in its own sink and echo setting and gives back
 * the earlier ones at its end. Captures nest, with just the innermost receiving lines, so they
 * must end in reverse order.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace Engine {
namespace {
Log::Sink g_sink;
bool g_echo = true;
int g_errorCount = 0;

void Write(Log::Level level, std::string_view text) {
    // Errors that a capture receives are expected by whoever installed it.
    if (level == Log::Level::Error && !g_sink) ++g_errorCount;
    if (g_echo) {
        // A string_view need not end in a zero byte, so its length goes along as the precision.
        std::fprintf(stderr, "%s%.*s\n", level == Log::Level::Error ? "error: " : "",
                     static_cast<int>(text.size()), text.data());
    }
    // The line owns a copy of the text, so a sink may keep it.
    if (g_sink) g_sink(Log::Line{level, std::string(text)});
}
}  // namespace

void Log::Info(std::string_view text) { Write(Level::Info, text); }
void Log::Error(std::string_view text) { Write(Level::Error, text); }

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

void Log::SetEcho(bool echo) { g_echo = echo; }
int Log::ErrorCount() { return g_errorCount; }
void Log::ResetErrorCount() { g_errorCount = 0; }

LogCapture::LogCapture(bool echo) : _previousEcho(g_echo) {
    // The sink holds this object's address, so the object must stay in place while it is
    // installed.
    _previous = Log::SetSink([this](const Log::Line& line) { _lines.push_back(line); });
    g_echo = echo;
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(_previous));
    g_echo = _previousEcho;
}

std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> out;
    for (const auto& line : _lines)
        if (line.level == Log::Level::Error) out.push_back(line.text);
    return out;
}

std::vector<std::string> LogCapture::Infos() const {
    std::vector<std::string> out;
    for (const auto& line : _lines)
        if (line.level == Log::Level::Info) out.push_back(line.text);
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& line : _lines)
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace Engine
