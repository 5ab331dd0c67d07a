#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// The engine's log: information and error lines. Lines go to standard error and to any
/// installed capture (tests install one to check error lines and fail on unexpected ones).
class Log {
public:
    enum class Level { Info, Error };
    struct Line {
        Level level;
        std::string text;
    };
    using Sink = std::function<void(const Line&)>;

    /// Writes an information line.
    static void Info(std::string_view text);
    /// Writes an error line: a wrongly set-up scene, bad content or a failed file operation.
    static void Error(std::string_view text);

    /// Installs a sink that also receives every line; returns the previous one.
    static Sink SetSink(Sink sink);
    /// Silences the standard-error echo (the sink still receives lines).
    static void SetEcho(bool echo);
    /// Error lines written, while no sink was installed, since the counter was last reset.
    static int ErrorCount();
    static void ResetErrorCount();
};

/// Collects log lines for the lifetime of the object; restores the previous sink afterwards.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Log::Line>& Lines() const { return _lines; }
    std::vector<std::string> Errors() const;
    std::vector<std::string> Infos() const;
    /// True when some line contains the given text.
    bool Contains(std::string_view text) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<Log::Line> _lines;
    Log::Sink _previous;
    bool _previousEcho;
};

}  // namespace Engine
