#pragma once

#include <functional>
#include <string>

namespace Engine {

/// Process-wide requests that gameplay may make of the application.
class Application {
public:
    /// Asks the main loop to end after this frame.
    static void Quit();
    static bool IsQuitRequested();
    static void ResetQuit();
    /// Opens a link (the store page). The address is handed to the desktop's opener as data,
    /// never through a shell; headless runs only log it.
    static void OpenURL(const std::string& url);
    using UrlOpener = std::function<void(const std::string&)>;
    static void SetUrlOpener(UrlOpener opener);
    /// True in a `--headless` run.
    static bool IsHeadless();
    static void SetHeadless(bool headless);
};

}  // namespace Engine
