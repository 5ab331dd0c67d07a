#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"

namespace Engine {

/// A log file that keeps the last few runs: "<stem>.log" is the current one, "<stem>.1.log" the
/// one before, up to "<stem>.<keep>.log"; older ones are removed. Every line is flushed at once,
/// so a crash keeps what came before it. Main thread only.
class LogFile {
public:
    struct Limits {
        int keep = 4;                        // previous files kept
        std::uintmax_t maxBytes = 4u << 20;  // a file this large is rotated while writing
    };

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    /// Rotates the files of earlier runs and opens a fresh "<stem>.log" in `folder` (which must
    /// exist). False with one line in `error` (the path and the reason) when it cannot be opened.
    bool Open(const std::filesystem::path& folder, const std::string& stem, Limits limits,
              std::string& error);
    /// Appends one line ("error: " before an error line); rotates first when the file is full.
    void Write(const Log::Line& line);
    /// Appends text as it stands (a header line, say).
    void WriteText(const std::string& text);
    bool IsOpen() const { return _file != nullptr; }
    /// The current file.
    const std::filesystem::path& Path() const { return _path; }
    void Close();

private:
    std::filesystem::path Numbered(int index) const;
    void Rotate();
    bool Reopen(std::string& error);

    std::filesystem::path _folder;
    std::string _stem;
    std::filesystem::path _path;
    Limits _limits;
    std::FILE* _file = nullptr;
    std::uintmax_t _bytes = 0;
};

}  // namespace Engine
