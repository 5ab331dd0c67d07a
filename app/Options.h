#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Harnvik {

/// The game's command line.
struct Options {
    bool headless = false;
    bool fullscreen = false;
    bool windowed = false;  // a window even when the options say full screen
    bool help = false;
    bool version = false;
    std::string scene;         // empty: the first scene of the build list
    std::int64_t frames = -1;  // -1: until quit
    std::optional<double> fixedFrameTime;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::string dataDir;
    std::string contentDir;  // empty: HARNVIK_CONTENT_DIR, beside the binary, or installed
    std::string dumpState;
    std::string screenshot;
    std::string replay;
    std::string record;
    std::string logFile;  // also write the log's lines to this file
    int width = 1280;
    int height = 720;
    bool resolutionGiven = false;  // --resolution wins over the options file
    int level = 0;                 // 0: not given
    bool autoplay = false;         // a bot plays through the input devices
    bool tactics = false;          // the bot also throws grenades and drives cars (implies autoplay)
    bool noAds = false;            // the stand-in ad network stays switched off
    bool touch = false;            // play with the touch controls (the mouse is one finger)
    bool pad = false;              // a virtual pad is plugged in; the bot plays with it alone
    bool gles = false;             // draw through OpenGL ES 3.0 even where desktop OpenGL 3.3 opens
    // Pixels the UI keeps off the left, top, right and bottom edges (--safe-area).
    std::array<int, 4> safeArea{};
};

/// Parses argv; on a bad flag or value returns nothing and sets `error` to one line. A value
/// follows its flag as the next argument or after "=" ("--frames=600").
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
/// Checks before the run that --dump-state, --screenshot and --record can be written (the file is
/// writable, or its folder is), so a long run does not fail only at its end. False with one line
/// in `error` naming the flag, the path and the reason.
bool CheckOutputPaths(const Options& options, std::string& error);
/// The --help text.
std::string Usage();
/// The --version line.
std::string VersionLine();

}  // namespace Harnvik
