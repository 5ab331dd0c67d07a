// The game's entry point: command line, wiring of the engine services, the main loop.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CrashHandler.h"
#include "app/Game.h"
#include "app/Options.h"
#include "platform/store/AssetMirror.h"

int main(int argc, char** argv) {
    Engine::PreparePlatformFolders();  // phones: user folders and content in the app's storage
    Harnvik::CrashHandler::Install();
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = Harnvik::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 2;
    }
    if (options->version) {
        std::fputs(Harnvik::VersionLine().c_str(), stdout);
        return 0;
    }
    if (options->help) {
        std::fputs(Harnvik::Usage().c_str(), stdout);
        return 0;
    }
    if (!Harnvik::CheckOutputPaths(*options, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 2;
    }
    return Harnvik::RunGame(*options);
}
