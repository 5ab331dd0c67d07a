/*
 * Holds process-wide state: a quit request, a headless flag and the link opener. Quit only raises
 * a flag, which stays set until ResetQuit.
 */
#include "platform/core/Application.h"

#include "platform/core/Log.h"

namespace Engine {
namespace {
bool g_quit = false;
bool g_headless = false;
Application::UrlOpener g_opener;
}  // namespace

void Application::Quit() { g_quit = true; }
bool Application::IsQuitRequested() { return g_quit; }
void Application::ResetQuit() { g_quit = false; }

void Application::OpenURL(const std::string& url) {
    Log::Info("Opening link " + url);
    // Calling an empty std::function would throw, so without an opener the link is only logged.
    if (g_opener) g_opener(url);
}

void Application::SetUrlOpener(UrlOpener opener) { g_opener = std::move(opener); }
bool Application::IsHeadless() { return g_headless; }
void Application::SetHeadless(bool headless) { g_headless = headless; }

}  // namespace Engine
