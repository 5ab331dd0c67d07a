#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/render/ShaderPreamble.h"
#include "platform/render/Texture.h"

namespace Engine {

/// Which kind of OpenGL context the window asks for.
enum class GlChoice {
    Auto,     ///< OpenGL 3.3 core, else OpenGL ES 3.0 (one info line says why)
    Desktop,  ///< OpenGL 3.3 core only
    Es,       ///< OpenGL ES 3.0 only (through EGL); the only choice on phones
};

/// What the game window starts with (the command line's --resolution and --fullscreen).
struct WindowSettings {
    std::string title = "Harnvik";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// Waits for the display's refresh on present (a cap on top of the target frame rate).
    bool vsync = true;
    bool resizable = true;
    GlChoice gl = GlChoice::Auto;
};

/// The game window with its OpenGL 3.3 core or OpenGL ES 3.0 context. One window per process: while open it
/// drives Screen (size, mode, sleep timeout) and Cursor (lock, visibility).
class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens the window and its context (settings.gl says which). With no display, or no
    /// context of the kind asked for, it writes one error line that suggests --headless and
    /// returns false; nothing is left open.
    bool Open(const WindowSettings& settings);
    /// Closes the window (also done by the destructor). Screen keeps the last size.
    void Close();
    /// True between a successful Open and Close.
    bool IsOpen() const;

    /// Takes every pending event: each goes to the input devices (FeedSdlEvent); a close request
    /// asks the application to quit; a resize updates Screen. Call once per frame, before input
    /// is read (WindowService does it in BeginFrame).
    void PumpEvents();
    /// Called from PumpEvents when the window gains (true) or loses (false) the keyboard focus.
    void SetFocusHandler(std::function<void(bool focused)> handler);
    /// Shows the frame drawn since the last call.
    void Present();
    /// Makes this window's context current on the calling thread (the main thread).
    void MakeCurrent();

    /// Full screen at the desktop's resolution, or back to the windowed size.
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    /// Resizes the windowed window; Screen follows when the window manager confirms.
    void SetSize(int width, int height);
    /// Waits for the display's refresh on Present (adaptive where the driver offers it).
    void SetVSync(bool vsync);
    bool VSync() const;
    /// The drawable size in pixels (what Screen reports).
    int DrawableWidth() const;
    int DrawableHeight() const;
    /// The kind of context that opened (Desktop while closed).
    GlFlavour Flavour() const;
    /// "renderer (version)" of the OpenGL context, for logs and benchmarks.
    std::string RendererDescription() const;
    /// True when the context draws in software on the processor (Mesa's llvmpipe, softpipe or
    /// swrast), where every pixel costs processor time.
    bool IsSoftwareRenderer() const;
    /// Shows `icon` in the title bar and task switcher. False after one error line when the
    /// window is not open or SDL refuses the image; the window keeps the system's icon then.
    bool SetIcon(const Texture& icon);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

/// Runs the window's event pump at the start of each frame. Add it first, before the input
/// service, so the devices see this frame's events. Harmless with no window (headless).
class WindowService : public EngineService {
public:
    /// `window` may be empty (headless): the service then does nothing.
    explicit WindowService(std::shared_ptr<Window> window);
    /// Pumps the window's events.
    void BeginFrame() override;
    /// The window it pumps, or nullptr (headless).
    Window* GetWindow() const { return _window.get(); }

private:
    std::shared_ptr<Window> _window;
};

/// True when an OpenGL renderer name (GL_RENDERER) is one of Mesa's software renderers.
bool IsSoftwareRendererName(const std::string& renderer);

}  // namespace Engine
