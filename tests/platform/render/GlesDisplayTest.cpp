// The OpenGL ES 3.0 path (through EGL under Xvfb) against the desktop OpenGL 3.3 path: the lit
// test scene, with its UI, scaled 3D view and multisampling, must come out the same within a
// small per-pixel tolerance. And where desktop 3.3 cannot be had, the window falls back to ES.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/render/RenderService.h"
#include "platform/render/TestScene.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/ui/UiDrawList.h"
#include "tests/support/DisplayCapture.h"

namespace {
using Engine::GlChoice;
using Engine::GlFlavour;

constexpr int kWidth = 320;
constexpr int kHeight = 180;

bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

struct Frame {
    GlFlavour flavour = GlFlavour::Desktop;
    std::string renderer;
    std::vector<std::uint8_t> rgba;
};

/// Draws the lit test scene, a translucent UI panel over it and a textured UI quad, in a window
/// of the asked-for kind; nothing when that window cannot open.
/// The suite's display is shared with other tests that switch modes: a window that cannot open
/// for a moment is tried again before it counts. The error and info lines of the last try are
/// kept.
std::shared_ptr<Engine::Window> OpenRetrying(GlChoice gl, std::vector<std::string>& errors,
                                             std::vector<std::string>* infos = nullptr) {
    std::shared_ptr<Engine::Window> window;
    for (int attempt = 0; attempt < 3 && !window; ++attempt) {
        Engine::LogCapture capture;
        window = TestSupport::OpenTestWindow(kWidth, kHeight, gl);
        errors = capture.Errors();
        if (infos) *infos = capture.Infos();
    }
    return window;
}

std::optional<Frame> DrawLitScene(GlChoice gl, const Engine::RenderServiceSettings& settings) {
    std::vector<std::string> errors;
    const std::shared_ptr<Engine::Window> window = OpenRetrying(gl, errors);
    if (!window) {
        for (const std::string& e : errors) ADD_FAILURE() << e;
        return std::nullopt;
    }
    Frame frame{window->Flavour(), window->RendererDescription(), {}};
    Engine::Random::InitState(7);  // the smoke plume's particles
    Engine::UiDrawList::Current().Clear();
    {
        Engine::World world;
        Engine::RenderService* service = TestSupport::AddWindowRenderer(world, window, settings);
        Engine::BuildLitTestScene(world);
        auto checker = std::make_shared<Engine::Texture>(2, 2, Engine::Color::White());
        checker->SetPixel(0, 0, Engine::Color::Red());
        checker->SetPixel(1, 1, Engine::Color::Blue());
        for (int i = 0; i < 4; ++i) {
            auto& ui = Engine::UiDrawList::Current();
            ui.quads.push_back({{10, 10}, {110, 50}, {0, 0}, {1, 1}, {0, 0, 0, 0.5f}, nullptr});
            ui.quads.push_back({{kWidth - 60.0f, kHeight - 60.0f},
                                {kWidth - 10.0f, kHeight - 10.0f},
                                {0, 0},
                                {1, 1},
                                Engine::Color::White(),
                                checker});
            world.Step(1.0 / 60.0);
        }
        int w = 0;
        int h = 0;
        EXPECT_TRUE(service->ReadLastFrame(w, h, frame.rgba));
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
    }
    Engine::UiDrawList::Current().Clear();
    return frame;
}

TEST(GlesDisplayTest, EsPathDrawsTheLitSceneLikeTheDesktopPath) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    struct Case {
        const char* name;
        Engine::RenderServiceSettings settings;
    };
    Engine::RenderServiceSettings scaled;
    scaled.renderScale = 0.5f;
    Engine::RenderServiceSettings multisampled;
    multisampled.msaaSamples = 4;
    Engine::RenderServiceSettings plainShadows;
    plainShadows.shadowMapSize = 512;
    for (const Case& c : {Case{"default", {}}, Case{"render scale 0.5", scaled},
                          Case{"4x MSAA", multisampled}, Case{"512 shadow map", plainShadows}}) {
        SCOPED_TRACE(c.name);
        const auto desktop = DrawLitScene(GlChoice::Desktop, c.settings);
        ASSERT_TRUE(desktop) << "no OpenGL 3.3 core window";
        const auto es = DrawLitScene(GlChoice::Es, c.settings);
        ASSERT_TRUE(es) << "no OpenGL ES 3.0 window through EGL";
        EXPECT_EQ(desktop->flavour, GlFlavour::Desktop);
        EXPECT_EQ(es->flavour, GlFlavour::Es);
        EXPECT_NE(es->renderer.find("OpenGL ES"), std::string::npos) << es->renderer;
        ASSERT_EQ(desktop->rgba.size(), es->rgba.size());
        // Rounding may differ by a step or two; a missing pass, a wrong precision or a broken
        // shadow comparison changes whole regions.
        std::size_t off = 0;
        int worst = 0;
        for (std::size_t i = 0; i < es->rgba.size(); i += 4) {
            int d = 0;
            for (std::size_t k = 0; k < 3; ++k)
                d = std::max(d, std::abs(desktop->rgba[i + k] - es->rgba[i + k]));
            worst = std::max(worst, d);
            if (d > 6) ++off;
        }
        const std::size_t pixels = es->rgba.size() / 4;
        EXPECT_LE(off, pixels / 500) << off << " of " << pixels << " pixels differ by more than 6 (worst "
                                     << worst << ")";
        // Not two black frames that agree.
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < es->rgba.size(); i += 4)
            sum += es->rgba[i] + es->rgba[i + 1] + es->rgba[i + 2];
        EXPECT_GT(sum / static_cast<std::int64_t>(pixels), 150) << "the ES frame is dark";
    }
}

/// Sets an environment variable for the scope and removes it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) { setenv(name, value, 1); }
    ~ScopedEnv() { unsetenv(_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
};

TEST(GlesDisplayTest, WithoutDesktop33TheWindowFallsBackToEs) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    // Mesa then offers desktop OpenGL up to 3.0 only, and no 3.3 core context.
    const ScopedEnv limit("MESA_GL_VERSION_OVERRIDE", "3.0");
    {
        Engine::LogCapture capture;
        const auto window = TestSupport::OpenTestWindow(kWidth, kHeight, GlChoice::Desktop);
        EXPECT_FALSE(window) << "desktop only: no window";
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_NE(capture.Errors()[0].find("OpenGL 3.3"), std::string::npos) << capture.Errors()[0];
        EXPECT_NE(capture.Errors()[0].find("--headless"), std::string::npos) << capture.Errors()[0];
    }
    std::vector<std::string> errors, infos;
    const auto window = OpenRetrying(GlChoice::Auto, errors, &infos);
    ASSERT_TRUE(window) << (errors.empty() ? std::string() : errors[0]);
    EXPECT_EQ(window->Flavour(), GlFlavour::Es);
    EXPECT_TRUE(errors.empty());
    bool said = false;
    for (const std::string& line : infos)
        said = said || line.find("trying OpenGL ES 3.0") != std::string::npos;
    EXPECT_TRUE(said) << "one line says why the window is ES";
}

}  // namespace
