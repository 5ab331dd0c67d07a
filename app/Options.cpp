/*
 * Turns the command line into an Options value and tests whether its output files can be written.
 * ParseOptions first splits arguments of the form --flag=value, then walks the list once, storing
 * into one Options or stopping with a one-line error; flags that exclude each other are judged
 * after the walk. CheckOutputPaths takes the finished Options and asks WhyNotWritable about the
 * paths given. Both leave the caller's error string untouched on success.
 */
#include "app/Options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Harnvik {
namespace {
// The whole text must be the number: from_chars skips no spaces and takes no leading plus, and the
// end check turns away leftovers, so 12 passes while 12x and an empty text fail. For an unsigned
// type a minus sign fails too. After 12x, out already holds 12, so a caller must not use it on
// false.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Splits at the first x: 1280x720 gives 1280 and 720, while in 1280x720x2 the second piece is
// 720x2 and fails as a number. Each side must lie in 64 to 16384. w and h may be changed even when
// the result is false; ParseOptions then drops the whole Options.
bool ParseResolution(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseNumber(text.substr(0, x), w) && ParseNumber(text.substr(x + 1), h) && w >= 64 && h >= 64 &&
           w <= 16384 && h <= 16384;
}
// "L,T,R,B": four whole numbers of pixels, 0 to 4096 each.
bool ParseInsets(const std::string& text, std::array<int, 4>& out) {
    // Gathered apart, so that out changes only when all four numbers hold.
    std::array<int, 4> values{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto comma = text.find(',', start);
        const bool last = i == 3;
        // The first three parts must end at a comma and the fourth must not, which rules out both
        // too few and too many: 1,2,3 fails at its third part and 1,2,3,4,5 at its fourth.
        if (last != (comma == std::string::npos)) return false;
        const std::string part = text.substr(start, last ? std::string::npos : comma - start);
        if (!ParseNumber(part, values[i]) || values[i] < 0 || values[i] > 4096) return false;
        start = comma + 1;
    }
    out = values;
    return true;
}
// Why `path` cannot be written, or empty when it can: an existing regular file must be writable,
// a new one needs a writable folder. Nothing is created.
std::string WhyNotWritable(const std::string& path) {
    if (path.empty()) return "empty file name";
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return "it is a folder";
        if (::access(path.c_str(), W_OK) != 0)
            return std::error_code(errno, std::generic_category()).message();
        return {};
    }
    // ENOENT is the one failure that leaves a chance of creating the file; others, such as a
    // folder on the way that may not be searched, are reported as they are.
    if (errno != ENOENT) return std::error_code(errno, std::generic_category()).message();
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as shot.png has no parent path and lands in the current folder.
    if (folder.empty()) folder = ".";
    if (::stat(folder.c_str(), &info) != 0) return "folder '" + folder.string() + "' does not exist";
    if (!S_ISDIR(info.st_mode)) return "'" + folder.string() + "' is not a folder";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "folder '" + folder.string() +
               "': " + std::error_code(errno, std::generic_category()).message();
    return {};
}
}  // namespace

// Stops at the first path that fails, in the order of the table, so error names one flag even when
// several are bad. An empty path means the output was not asked for and is passed over.
bool CheckOutputPaths(const Options& options, std::string& error) {
    // A new flag that writes a file needs a row here to be tested up front.
    const std::pair<const char*, const std::string*> outputs[] = {{"--dump-state", &options.dumpState},
                                                                  {"--screenshot", &options.screenshot},
                                                                  {"--record", &options.record},
                                                                  {"--log-file", &options.logFile}};
    for (const auto& [flag, path] : outputs) {
        if (path->empty()) continue;
        const std::string why = WhyNotWritable(*path);
        if (why.empty()) continue;
        error = std::string(flag) + ": cannot write '" + *path + "': " + why;
        return false;
    }
    return true;
}

// This text is kept by hand: a flag added to ParseOptions, or a default changed in Options, has to
// be changed here as well.
std::string Usage() {
    return "usage: harnvik [flags]\n"
           "  --headless              run without window, GPU or sound card\n"
           "  --scene NAME            start in this scene (default: the first of the build list)\n"
           "  --level N               store CurrentLevel = N and start the play scene\n"
           "  --autoplay              a bot plays with keyboard and mouse events (from the splash\n"
           "                          through the menus, or the --level given)\n"
           "  --autoplay-tactics      the bot also throws grenades at groups and drives cars at\n"
           "                          far enemies (implies --autoplay)\n"
           "  --no-ads                switch the stand-in advertisements off\n"
           "  --touch                 play with the on-screen touch controls (the mouse is one\n"
           "                          finger, a touch screen gives several; --autoplay taps them);\n"
           "                          the default where a touch screen is the only pointer\n"
           "  --pad                   a virtual game pad is plugged in (--autoplay plays with\n"
           "                          its sticks, triggers and buttons alone)\n"
           "  --frames N              quit after N frames\n"
           "  --fixed-frame-time S    every frame advances S seconds (default 1/60 when headless)\n"
           "  --seed N                seed of the random numbers\n"
           "  --data-dir DIR          keep preferences and settings in DIR\n"
           "  --content-dir DIR       read the game's content from DIR (or $HARNVIK_CONTENT_DIR)\n"
           "  --dump-state FILE       write the world's state as JSON at exit\n"
           "  --screenshot FILE       write a PNG of the last frame at exit\n"
           "  --resolution WxH        window or virtual screen size (default 1280x720)\n"
           "  --fullscreen            full-screen window\n"
           "  --windowed              a window, whatever the options say\n"
           "  --safe-area L,T,R,B     keep the UI this many pixels off the left, top, right and\n"
           "                          bottom edges, as a phone's notch or system bars ask\n"
           "  --gles                  draw through OpenGL ES 3.0, as on phones (the default is\n"
           "                          OpenGL 3.3, and ES 3.0 where 3.3 cannot be had)\n"
           "  --log-file FILE         also write the log to FILE\n"
           "  --replay FILE           drive the input devices from a recorded file\n"
           "  --record FILE           record the input devices into FILE\n"
           "  --version               the game's version\n"
           "  --help                  this text\n"
           "Values may also follow an equals sign: --frames=600.\n"
           "Options are kept in $XDG_CONFIG_HOME/harnvik/options.json (or --data-dir).\n"
           "Logs are kept in $XDG_STATE_HOME/harnvik/harnvik.log (or --data-dir).\n";
}

std::string VersionLine() { return "harnvik 1.0.0\n"; }

// Expects the arguments without the program's name, since a word that is no flag is an error. When
// a flag is repeated, its last value wins. Parsing goes on after --help and --version, so a bad
// flag later in the line still fails the call.
std::optional<Options> ParseOptions(const std::vector<std::string>& given, std::string& error) {
    // "--flag=value" becomes "--flag" "value"; a flag that takes no value then finds an extra
    // argument and reports it as unknown.
    std::vector<std::string> args;
    // Runs parallel to args, one entry each; true marks a piece that stood after an equals sign.
    std::vector<bool> fromEquals;
    for (const std::string& arg : given) {
        const auto eq = arg.find('=');
        // Only words that begin with two dashes are split, and only at the first equals sign, so
        // --data-dir=a=b yields the folder a=b.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            args.push_back(arg.substr(0, eq));
            args.push_back(arg.substr(eq + 1));
            fromEquals.insert(fromEquals.end(), {false, true});
        } else {
            args.push_back(arg);
            fromEquals.push_back(false);
        }
    }
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Takes the next argument as the value and steps i past it, so the loop does not see it as
        // a flag. --frames -5 hands over -5, which the range check then refuses. flag stays valid
        // after the step because args is not changed during the loop.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "missing value after " + flag;
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--autoplay") {
            o.autoplay = true;
        } else if (flag == "--autoplay-tactics") {
            o.autoplay = o.tactics = true;
        } else if (flag == "--no-ads") {
            o.noAds = true;
        } else if (flag == "--touch") {
            o.touch = true;
        } else if (flag == "--pad") {
            o.pad = true;
        } else if (flag == "--fullscreen") {
            o.fullscreen = true;
        } else if (flag == "--windowed") {
            o.windowed = true;
        } else if (flag == "--gles") {
            o.gles = true;
        } else if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--version") {
            o.version = true;
        } else if (flag == "--log-file") {
            if (!value(o.logFile)) return std::nullopt;
        } else if (flag == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (flag == "--frames") {
            if (!value(v)) return std::nullopt;
            // 0 is accepted; a negative count is refused, which keeps -1 for the default of no
            // limit.
            if (!ParseNumber(v, o.frames) || o.frames < 0) {
                error = "--frames wants a whole number of frames, got '" + v + "'";
                return std::nullopt;
            }
        } else if (flag == "--level") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.level) || o.level < 1 || o.level > 60) {
                error = "--level wants a level number from 1 to 60, got '" + v + "'";
                return std::nullopt;
            }
        } else if (flag == "--fixed-frame-time") {
            if (!value(v)) return std::nullopt;
            double s = 0;
            // Written as !(s > 0.0) so that nan, which from_chars can read, is refused: comparing
            // it with s <= 0.0 would be false and let it through.
            if (!ParseNumber(v, s) || !(s > 0.0) || s > 1.0) {
                error = "--fixed-frame-time wants seconds in (0, 1], got '" + v + "'";
                return std::nullopt;
            }
            o.fixedFrameTime = s;
        } else if (flag == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.seed)) {
                error = "--seed wants a whole number, got '" + v + "'";
                return std::nullopt;
            }
            // 0 is a valid seed, so this tells a given 0 from the default.
            o.seedGiven = true;
        } else if (flag == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
            // An empty value would silently mean the default folder, which is not what was asked.
            if (o.dataDir.empty()) {
                error = "--data-dir wants a folder, got an empty value";
                return std::nullopt;
            }
        } else if (flag == "--content-dir") {
            if (!value(o.contentDir)) return std::nullopt;
            if (o.contentDir.empty()) {
                error = "--content-dir wants a folder, got an empty value";
                return std::nullopt;
            }
        } else if (flag == "--dump-state") {
            if (!value(o.dumpState)) return std::nullopt;
        } else if (flag == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (flag == "--replay") {
            if (!value(o.replay)) return std::nullopt;
        } else if (flag == "--record") {
            if (!value(o.record)) return std::nullopt;
        } else if (flag == "--safe-area") {
            if (!value(v)) return std::nullopt;
            if (!ParseInsets(v, o.safeArea)) {
                error =
                    "--safe-area wants four pixel counts LEFT,TOP,RIGHT,BOTTOM (0 to 4096) such as "
                    "132,0,0,0, got '" +
                    v + "'";
                return std::nullopt;
            }
        } else if (flag == "--resolution") {
            if (!value(v)) return std::nullopt;
            if (!ParseResolution(v, o.width, o.height)) {
                error = "--resolution wants WIDTHxHEIGHT such as 1280x720, got '" + v + "'";
                return std::nullopt;
            }
            o.resolutionGiven = true;
        } else if (fromEquals[i]) {
            // Reached by --headless=1: --headless was accepted, then 1 matches no flag. i is at
            // least 1 here, since a piece after an equals sign has its flag pushed right before
            // it.
            error = args[i - 1] + " takes no value, got '" + flag + "'";
            return std::nullopt;
        } else {
            error = "unknown flag '" + flag + "' (see --help)";
            return std::nullopt;
        }
    }
    // Judged after the loop, so the order of the two flags makes no difference.
    if (o.touch && o.pad) {
        error = "--touch and --pad name two ways to play; give one";
        return std::nullopt;
    }
    if (o.fullscreen && o.windowed) {
        error = "--fullscreen and --windowed ask for opposite things; give one";
        return std::nullopt;
    }
    return o;
}

}  // namespace Harnvik
