/*
 * Writes log text to a numbered set of files and shifts the set along at each Open and when a
 * write would take the current file past its size limit. A null _file means closed, and writes are
 * then dropped.
 */
#include "platform/core/LogFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace Engine {

namespace fs = std::filesystem;

LogFile::~LogFile() { Close(); }

fs::path LogFile::Numbered(int index) const {
    return _folder / (index == 0 ? _stem + ".log" : _stem + "." + std::to_string(index) + ".log");
}

void LogFile::Rotate() {
    // Oldest first, so no rename lands on a file still to be moved. Failures are ignored: at worst
    // an old log is overwritten or kept, and the current one is still written.
    std::error_code ignored;
    fs::remove(Numbered(_limits.keep), ignored);
    // With keep at 4, .3 moves to .4, then .2 to .3, and last the unnumbered file to .1.
    for (int index = _limits.keep - 1; index >= 0; --index) {
        if (fs::exists(Numbered(index), ignored)) fs::rename(Numbered(index), Numbered(index + 1), ignored);
    }
}

bool LogFile::Reopen(std::string& error) {
    _file = std::fopen(_path.c_str(), "w");
    if (_file == nullptr) {
        error = "cannot write the log file '" + _path.string() + "': " + std::strerror(errno);
        return false;
    }
    _bytes = 0;
    return true;
}

bool LogFile::Open(const fs::path& folder, const std::string& stem, Limits limits, std::string& error) {
    Close();
    _folder = folder;
    _stem = stem;
    _limits = limits;
    _path = Numbered(0);
    // Must come before Reopen, whose "w" mode would empty the log of the last run.
    Rotate();
    return Reopen(error);
}

void LogFile::WriteText(const std::string& text) {
    if (_file == nullptr) return;
    // With a limit of 100, 90 bytes held and 20 more rotate first. An empty file takes a text of
    // any size, since rotating it would gain no room.
    if (_bytes > 0 && _bytes + text.size() > _limits.maxBytes) {
        std::fclose(_file);
        _file = nullptr;
        Rotate();
        std::string ignored;
        // After a failed reopen the file stays closed until the next Open.
        if (!Reopen(ignored)) return;
    }
    std::fwrite(text.data(), 1, text.size(), _file);
    std::fflush(_file);
    _bytes += text.size();
}

void LogFile::Write(const Log::Line& line) {
    WriteText((line.level == Log::Level::Error ? "error: " : "") + line.text + "\n");
}

void LogFile::Close() {
    if (_file != nullptr) std::fclose(_file);
    _file = nullptr;
}

}  // namespace Engine
