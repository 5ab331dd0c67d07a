/*
 * Owns the SDL window and its OpenGL context and connects them to the rest of the engine. Open
 * tries a desktop context, an ES one or both in turn, then installs hooks so that requests made to
 * Screen and Cursor reach this window; its real size flows back through Screen::ReportSize.
 * PumpEvents drains SDL's queue into input, quit, resize and focus handling, and WindowService
 * runs it at the start of a frame. Close undoes Open and also cleans up after a failed attempt, so
 * members may be only partly set when it runs.
 */
#include "platform/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/input/SdlInputFeed.h"
#include "platform/render/Cursor.h"
#include "platform/render/GlApi.h"
#include "platform/render/Screen.h"

namespace Engine {

// State of one window. Window and context are both null while closed, and videoInitialised records
// whether Close owes SDL a matching quit.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoInitialised = false;
    bool vsync = true;
    std::function<void(bool)> onFocus;
    GlFlavour flavour = GlFlavour::Desktop;

    void ReportSize() const {
        int w = 0;
        int h = 0;
        // Drawable pixels can outnumber window units on a high-density display: 1280 x 720 units
        // at scale 2 are 2560 x 1440 pixels.
        SDL_GL_GetDrawableSize(window, &w, &h);
        // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the test holds for both full-screen
        // modes.
        const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        Screen::ReportSize(w, h, fullscreen);
    }
};

Window::Window() : _impl(std::make_unique<Impl>()) {}
Window::~Window() { Close(); }

namespace {
// NoDisplay ends the search, since another flavour needs a display too; NoContext lets Open go on
// to ES.
enum class OpenResult { Opened, NoDisplay, NoContext };

const char* kHeadlessHint = " Run with --headless to play without a window.";

// Phones and browsers offer only OpenGL ES.
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__) || (defined(__APPLE__) && TARGET_OS_IPHONE)
constexpr bool kEsOnly = true;
#else
constexpr bool kEsOnly = false;
#endif

/// One attempt at a window with a context of one flavour; on failure everything is closed and
/// `error` holds the reason (without the --headless hint).
OpenResult TryOpen(Window& self, SDL_Window*& window, SDL_GLContext& context, bool& videoInitialised,
                   const WindowSettings& settings, GlFlavour flavour, std::string& error) {
    // The hint below is set before video starts, so that it already holds when SDL sets up GL.
    const bool es = flavour == GlFlavour::Es;
    // On X11 an ES context comes through EGL (Mesa offers ES 3 there); desktop GL through GLX.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, es ? "1" : "0");
    // A failed start leaves videoInitialised false, so there is nothing for Close to undo and it
    // is not called here.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return OpenResult::NoDisplay;
    }
    // Set before the driver check so that the Close in it also ends the video subsystem.
    videoInitialised = true;
    // With no display SDL falls back to drivers that show nothing; only take those when asked for.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        error = "no display to open a window on (DISPLAY is not set or not reachable)";
        self.Close();
        return OpenResult::NoDisplay;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(1, settings.width), std::max(1, settings.height), flags);
    if (!window) {
        error = std::string("cannot create the window (") + SDL_GetError() + ")";
        self.Close();
        return OpenResult::NoContext;
    }
    const char* what = es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no ") + what + " context (" + SDL_GetError() + ")";
        self.Close();
        return OpenResult::NoContext;
    }
    // A driver may hand out another kind or an older version than requested. The bounds are 30 for
    // ES and 33 for desktop, so an ES context reporting 32 passes and a desktop one reporting 32
    // does not.
    if (GlApi::IsDesktop() == es || GlApi::Version() < (es ? 30 : 33)) {
        error = std::string("the context is not ") + what + " or newer";
        self.Close();
        return OpenResult::NoContext;
    }
    return OpenResult::Opened;
}
}  // namespace

bool Window::Open(const WindowSettings& settings) {
    if (IsOpen()) return true;
    const GlChoice choice = kEsOnly ? GlChoice::Es : settings.gl;
    std::string error;
    OpenResult result = OpenResult::NoContext;
    if (choice != GlChoice::Es) {
        _impl->flavour = GlFlavour::Desktop;
        result = TryOpen(*this, _impl->window, _impl->context, _impl->videoInitialised, settings,
                         GlFlavour::Desktop, error);
    }
    // Runs for an ES choice, as result starts as NoContext, and for Auto after a failed desktop
    // context. A Desktop choice gets no second attempt.
    if (result == OpenResult::NoContext && choice != GlChoice::Desktop) {
        if (choice == GlChoice::Auto) Log::Info("Window: " + error + "; trying OpenGL ES 3.0");
        std::string esError;
        _impl->flavour = GlFlavour::Es;
        result = TryOpen(*this, _impl->window, _impl->context, _impl->videoInitialised, settings,
                         GlFlavour::Es, esError);
        error = choice == GlChoice::Auto ? error + ", nor " + esError : esError;
    }
    if (result != OpenResult::Opened) {
        Log::Error("Window: " + error + "." + kHeadlessHint);
        // TryOpen can return without calling Close, so the flavour set for the attempt is put back
        // here.
        _impl->flavour = GlFlavour::Desktop;
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SetVSync(settings.vsync);
    _impl->ReportSize();

    // The hooks capture this window, so they must not outlive it; Close replaces them with empty
    // ones.
    Screen::SetBackend({
        [this](int w, int h, bool fullscreen) {
            // Full screen is left before the size is set, so that the size applies to the normal
            // window. On entering it w and h go unused.
            SetFullscreen(fullscreen);
            if (!fullscreen) SetSize(w, h);
        },
        [](int seconds) {
            // SDL can only turn the screen saver on or off, so the number of seconds is not used
            // beyond this test.
            if (seconds == Screen::NeverSleep) {
                SDL_DisableScreenSaver();
            } else {
                SDL_EnableScreenSaver();
            }
        },
        [this] {
            // The same size comes once per refresh rate and pixel format; Screen drops repeats.
            std::vector<Screen::Resolution> modes;
            const int display = SDL_GetWindowDisplayIndex(_impl->window);
            const int count = display < 0 ? 0 : SDL_GetNumDisplayModes(display);
            for (int i = 0; i < count; ++i) {
                SDL_DisplayMode mode{};
                if (SDL_GetDisplayMode(display, i, &mode) == 0) modes.push_back({mode.w, mode.h});
            }
            return modes;
        },
    });
    // Sends the timeout stored before the window opened through the hook just installed.
    Screen::SetSleepTimeout(Screen::SleepTimeout());
    Cursor::SetBackend([](CursorLockMode mode, bool visible) {
        // Relative mode keeps reporting motion while the pointer is held in the window, so a
        // locked cursor is hidden whatever `visible` says.
        SDL_SetRelativeMouseMode(mode == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
        SDL_ShowCursor(mode == CursorLockMode::Locked || !visible ? SDL_DISABLE : SDL_ENABLE);
    });
    Log::Info("Window: " + std::to_string(DrawableWidth()) + "x" + std::to_string(DrawableHeight()) + " (" +
              driver + "), " + RendererDescription());
    return true;
}

// May run more than once, or after only part of TryOpen: each step checks its handle, and the
// handles are cleared afterwards.
void Window::Close() {
    if (_impl->window) {
        Screen::SetBackend({});
        Cursor::SetBackend({});
    }
    if (_impl->context) SDL_GL_DeleteContext(_impl->context);
    if (_impl->window) SDL_DestroyWindow(_impl->window);
    _impl->context = nullptr;
    _impl->window = nullptr;
    if (_impl->videoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _impl->videoInitialised = false;
    _impl->flavour = GlFlavour::Desktop;
}

bool Window::IsOpen() const { return _impl->window && _impl->context; }

void Window::PumpEvents() {
    if (!IsOpen()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        FeedSdlEvent(&event);
        if (event.type == SDL_QUIT) {
            Application::Quit();
        } else if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESIZED)
                _impl->ReportSize();
            const bool gained = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if ((gained || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) && _impl->onFocus)
                _impl->onFocus(gained);
        }
    }
}

void Window::SetFocusHandler(std::function<void(bool focused)> handler) {
    _impl->onFocus = std::move(handler);
}

void Window::Present() {
    if (IsOpen()) SDL_GL_SwapWindow(_impl->window);
}

void Window::MakeCurrent() {
    if (IsOpen()) SDL_GL_MakeCurrent(_impl->window, _impl->context);
}

void Window::SetFullscreen(bool fullscreen) {
    if (!IsOpen() || fullscreen == IsFullscreen()) return;
    if (SDL_SetWindowFullscreen(_impl->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Error(std::string("Window: cannot change to ") + (fullscreen ? "full screen" : "windowed") +
                   " (" + SDL_GetError() + ")");
    // Reported after a failure as well, so Screen shows the mode the window really has.
    _impl->ReportSize();
}

bool Window::IsFullscreen() const {
    return IsOpen() && (SDL_GetWindowFlags(_impl->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::SetSize(int width, int height) {
    if (!IsOpen() || width < 1 || height < 1) return;
    SDL_SetWindowSize(_impl->window, width, height);
    _impl->ReportSize();
}

void Window::SetVSync(bool vsync) {
    // The request is kept, not the outcome: VSync() returns true even if the driver refuses both
    // intervals. SDL takes -1 for adaptive sync and 1 for plain, and returns nonzero when an
    // interval is refused.
    _impl->vsync = vsync;
    // Adaptive sync first where the driver offers it, plain sync otherwise.
    if (IsOpen() && SDL_GL_SetSwapInterval(vsync ? -1 : 0) != 0 && vsync) SDL_GL_SetSwapInterval(1);
}

bool Window::VSync() const { return _impl->vsync; }

int Window::DrawableWidth() const {
    int w = 0;
    int h = 0;
    if (IsOpen()) SDL_GL_GetDrawableSize(_impl->window, &w, &h);
    return w;
}

int Window::DrawableHeight() const {
    int w = 0;
    int h = 0;
    if (IsOpen()) SDL_GL_GetDrawableSize(_impl->window, &w, &h);
    return h;
}

GlFlavour Window::Flavour() const { return _impl->flavour; }

std::string Window::RendererDescription() const {
    if (!IsOpen()) return "no context";
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + " (" + (version ? version : "?") + ")";
}

bool Window::IsSoftwareRenderer() const {
    if (!IsOpen()) return false;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer && IsSoftwareRendererName(renderer);
}

// A name counts if it contains one of the three anywhere, in upper or lower case: "LLVMpipe (256
// bits)" matches.
bool IsSoftwareRendererName(const std::string& renderer) {
    std::string lower = renderer;
    // std::tolower is undefined for most negative values, which a plain char may hold, so each one
    // passes through unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

WindowService::WindowService(std::shared_ptr<Window> window) : _window(std::move(window)) {}

void WindowService::BeginFrame() {
    if (_window) _window->PumpEvents();
}

// Needs only the SDL window, not the context. The row length is width * 4 bytes, and RGBA32 names
// the byte order in memory, so the texture's layout fits on either endianness. The const_cast is
// there because SDL takes a plain pointer; the pixels are only read.
bool Window::SetIcon(const Texture& icon) {
    if (!_impl->window) {
        Log::Error("Window: no window to set the icon of");
        return false;
    }
    // SDL copies the pixels, so the surface only wraps the texture's memory for the call.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.Pixels().data()), icon.Width(),
                                           icon.Height(), 32, icon.Width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error(std::string("Window: cannot use the window icon (") + SDL_GetError() + ")");
        return false;
    }
    SDL_SetWindowIcon(_impl->window, surface);
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace Engine
