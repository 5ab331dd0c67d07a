// Frames per second of the lit test scene in a real window (run it under Xvfb on a machine
// without a display): 1280x720 and 854x480, with and without shadows, with and without a load
// of 2,000 extra lit cubes. Each iteration is one whole frame: World::Step, drawing, present.
// BM_SkyPass reports the sky pass of an otherwise empty world on its own (each pass finished).
//
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_render [--screenshot=FILE] [benchmark flags]
//
// --screenshot=FILE first writes a PNG of the scene at 1280x720 with a caption (the README's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/FrameProfiler.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalPool.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshParticles.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Screen.h"
#include "platform/render/TestScene.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiDrawList.h"

namespace {

// Shared by the scenes that draw to the screen. Null when no window could be opened, which the
// windowed benchmarks test before they use it.
std::shared_ptr<Engine::Window> g_window;

void Resize(int width, int height) {
    g_window->SetSize(width, height);
    // A window system may apply a new size some time after the request, so events are pumped until
    // Screen reports it. After ten tries this returns with whatever size there is.
    for (int i = 0; i < 10 && (Engine::Screen::Width() != width || Engine::Screen::Height() != height); ++i)
        g_window->PumpEvents();
}

/// Lays a line of text out as UI quads, its baseline at (x, y) in screen pixels.
void Caption(const std::string& text, float x, float y, int size, Engine::Color color) {
    auto font = Engine::Font::Default();
    // Without a default font the caption is left out and the rest of the picture is still drawn.
    if (!font) return;
    const auto& face = font->FaceAt(size);
    auto& list = Engine::UiDrawList::Current();
    float pen = x;
    // Goes by code point, not byte, so a character of several UTF-8 bytes gives one glyph.
    for (const char32_t c : Engine::DecodeUtf8(text)) {
        const auto& g = face.Find(c);
        if (g.visible)
            list.quads.push_back({{pen + g.offsetMin.x, y + g.offsetMin.y},
                                  {pen + g.offsetMax.x, y + g.offsetMax.y},
                                  g.uvMin,
                                  g.uvMax,
                                  color,
                                  face.atlas});
        // Outside the test above, so that a glyph with nothing to draw, such as a space, still
        // moves the pen on.
        pen += g.advance;
    }
}

struct Scene {
    Engine::World world;
    Engine::RenderService* renderer = nullptr;
    explicit Scene(const Engine::LitTestSceneOptions& options, Engine::RenderServiceSettings settings = {}) {
        world.AddService(std::make_unique<Engine::WindowService>(g_window));
        auto service = std::make_unique<Engine::RenderService>(g_window, settings);
        // Taken before the service is moved into the world, which owns it from then on. The
        // pointer is good for as long as the world member lives.
        renderer = service.get();
        world.AddService(std::move(service));
        Engine::BuildLitTestScene(world, options);
    }
};

void BM_LitTestScene(benchmark::State& state) {
    if (!g_window) {
        // SkipWithError does not leave the function by itself, so the return is needed to keep the
        // code below off a null window.
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    // The indexes follow the order of ArgNames at the registration: 0 width, 1 height, 2 shadows,
    // 3 cubes, 4 msaa. Reordering one means reordering the other.
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Resize(width, height);
    // The draw list is shared by the whole program, so each benchmark starts with an empty one.
    Engine::UiDrawList::Current().Clear();
    Engine::RenderServiceSettings settings;
    settings.msaaSamples = static_cast<int>(state.range(4));
    Scene scene({.extraCubes = static_cast<int>(state.range(3)), .shadows = state.range(2) != 0}, settings);
    for (int i = 0; i < 20; ++i) scene.world.Step(1.0 / 60.0);  // uploads, particles under way
    for (auto _ : state) scene.world.Step(1.0 / 60.0);
    // A rate counter is divided by the measured time, which is wall time because of UseRealTime:
    // 120 frames in 2 s show as 60.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // These figures are read once, after the last frame, and are not averages over the run.
    state.counters["visible"] = scene.renderer->Stats().visible;
    state.counters["batches"] = scene.renderer->Stats().batches;
    state.counters["casters"] = scene.renderer->Stats().shadowCasters;
    // For example "1280x720 shadows +2000 cubes"; the msaa part is added for more than one sample.
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) +
                   (state.range(2) ? " shadows" : " no shadows") + " +" + std::to_string(state.range(3)) +
                   " cubes" + (state.range(4) > 1 ? " msaa " + std::to_string(state.range(4)) + "x" : ""));
}
// The msaa case differs from the first one in its sample count alone, so the two can be compared
// directly. Real time is used because processor time leaves out any waiting for the graphics side.
BENCHMARK(BM_LitTestScene)
    ->ArgNames({"w", "h", "shadows", "cubes", "msaa"})
    ->Args({1280, 720, 1, 0, 0})
    ->Args({854, 480, 1, 0, 0})
    ->Args({1280, 720, 0, 0, 0})
    ->Args({854, 480, 0, 0, 0})
    ->Args({1280, 720, 1, 0, 4})
    ->Args({1280, 720, 1, 2000, 0})
    ->Args({854, 480, 1, 2000, 0})
    ->Args({1280, 720, 0, 2000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

/// What full effect pools cost at high quality, 1280x720 with shadows: 192 bullet holes (bit 1),
/// 16 scorch marks (bit 2) and 64 shell casings (bit 4), all in view on the ground before the
/// camera, against the same scene without them (effects 0).
void BM_FullEffectPools(benchmark::State& state) {
    if (!g_window) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    Resize(1280, 720);
    Engine::UiDrawList::Current().Clear();
    Engine::RenderServiceSettings settings;
    settings.quality = Engine::RenderQuality::High;
    Scene scene({}, settings);
    const auto effects = state.range(0);
    // With 0 neither pool is requested, so that case is the plain scene the others are compared
    // with.
    if (effects != 0) {
        const Engine::Node* camera = scene.world.FindWithTag("MainCamera");
        const Engine::Vector3 eye = camera ? camera->Position() : Engine::Vector3{};
        const Engine::Vector3 ahead = camera ? camera->Forward() : Engine::Vector3::Forward();
        // Dropping the height and normalizing again keeps the spacing on the ground in true metres
        // however far the camera is tilted.
        const Engine::Vector3 flat = Engine::Vector3{ahead.x, 0, ahead.z}.Normalized();
        // Up and flat are perpendicular unit vectors, so their cross product already has length 1.
        const Engine::Vector3 side = Engine::Vector3::Cross(Engine::Vector3::Up(), flat);
        const auto hole = Engine::Mesh::Cylinder(0.5f, 0.001f, 14);  // about a real hole's triangles
        auto& decals = Engine::DecalPool::Ensure(scene.world);
        auto& pieces = Engine::MeshParticles::Ensure(scene.world);
        const auto brass = Engine::Mesh::Cylinder(0.5f, 1.0f, 8);
        for (int i = 0; i < 192; ++i) {
            const Engine::Vector3 at{eye.x, 0.0f, eye.z};
            // A grid of 12 rows by 16 columns. i / 16 picks the row, 3.0 m to 8.5 m ahead in steps
            // of 0.5 m; i % 16 picks the column, from -3.0 m to 3.0 m in steps of 0.4 m. For i =
            // 17 that is 3.5 m ahead and -2.6 m to the side.
            const Engine::Vector3 p = at + flat * (3.0f + static_cast<float>(i / 16) * 0.5f) +
                                      side * (static_cast<float>(i % 16) - 7.5f) * 0.4f;
            if (effects & 1)
                decals.Add(Engine::DecalPool::Size::Small, hole, Engine::Color::Black(), nullptr, p,
                           Engine::Vector3::Up(), 0.0f, 0.1f);
            if ((effects & 2) && i < 16)
                decals.Add(Engine::DecalPool::Size::Large, hole, Engine::Color::Black(), nullptr,
                           p + flat * 2.0f, Engine::Vector3::Up(), 0.0f, 2.6f);
            // The first 64 values fill four rows, 3.0 m to 4.5 m ahead.
            if ((effects & 4) && i < 64) {
                Engine::MeshParticles::Piece casing;
                casing.mesh = brass;
                casing.scale = {0.011f, 0.045f, 0.011f};
                // Moved 0.1 m sideways from the hole at the same grid point and raised by half the
                // casing's 0.011 width, so that it rests on the ground.
                casing.position = p + side * 0.1f + Engine::Vector3::Up() * 0.0055f;
                // Long enough that no casing expires while frames are being measured, which would
                // make the load shrink.
                casing.lifetime = 1e6f;
                pieces.Throw(std::move(casing));
            }
        }
    }
    for (int i = 0; i < 20; ++i) scene.world.Step(1.0 / 60.0);
    for (auto _ : state) scene.world.Step(1.0 / 60.0);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["visible"] = scene.renderer->Stats().visible;
    state.counters["batches"] = scene.renderer->Stats().batches;
}
// Measures the bare scene, each effect by itself and then all three together, since 7 = 1 + 2 + 4.
BENCHMARK(BM_FullEffectPools)
    ->ArgNames({"effects"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

/// The sky pass alone at 1280x720 (each pass finished, so the time is its own): an empty world
/// looking 10 degrees up over the horizon (view 0), up at the sun (1) or with the ground's half of
/// the screen covered, as in play (2); with the content's clouds (clouds 1) or a clear sky.
void BM_SkyPass(benchmark::State& state) {
    if (!g_window) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    Resize(1280, 720);
    Engine::UiDrawList::Current().Clear();
    Engine::World world;
    world.AddService(std::make_unique<Engine::WindowService>(g_window));
    world.AddService(std::make_unique<Engine::RenderService>(g_window));
    Engine::Node* cam = world.CreateNode("Cam");
    cam->SetTag("MainCamera");
    cam->AddComponent<Engine::Camera>();
    const auto view = state.range(0);
    cam->SetEulerAngles({view == 1 ? -40.0f : -10.0f, view == 1 ? 35.0f : 0.0f, 0.0f});
    Engine::Node* sun = world.CreateNode("Sun");
    sun->SetEulerAngles({48.0f, 215.0f, 0.0f});
    sun->AddComponent<Engine::Light>()->shadows = Engine::LightShadows::None;
    auto* env = world.CreateNode("Environment")->AddComponent<Engine::RenderSettings>();
    if (state.range(1)) env->cloudTexture = Engine::Assets::Load<Engine::Texture>("textures/clouds.png");
    if (view == 2) {
        auto* ground = world.CreateNode("Ground")->AddComponent<Engine::MeshRenderer>();
        ground->GetNode().SetPosition({0.0f, -2.0f, 0.0f});
        ground->mesh = Engine::Mesh::Plane(4000.0f, 4000.0f, 1);
        ground->castShadows = false;
    }
    for (int i = 0; i < 20; ++i) world.Step(1.0 / 60.0);
    Engine::FrameProfiler::SetEnabled(true);
    Engine::FrameProfiler::SetGpuPassTiming(true);
    Engine::FrameProfiler::TakeFrame();
    std::vector<double> sky;
    for (auto _ : state) {
        world.Step(1.0 / 60.0);
        sky.push_back(Engine::FrameProfiler::TakeFrame()[Engine::FramePhase::SkyPass].ms);
    }
    Engine::FrameProfiler::SetEnabled(false);
    std::sort(sky.begin(), sky.end());
    if (!sky.empty()) {
        state.counters["sky ms median"] = sky[sky.size() / 2];
        state.counters["sky ms fastest tenth"] = sky[sky.size() / 10];
    }
}
BENCHMARK(BM_SkyPass)
    ->ArgNames({"view", "clouds"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

/// The renderer's CPU side alone (culling, batching, the frame's lists) with the null backend.
void BM_HeadlessFrame2000Cubes(benchmark::State& state) {
    // Uses no window, so this benchmark has no display check and also runs where the others are
    // skipped.
    Engine::World world;
    auto service = std::make_unique<Engine::RenderService>(nullptr);
    Engine::RenderService* renderer = service.get();
    world.AddService(std::move(service));
    Engine::BuildLitTestScene(world, {.extraCubes = 2000});
    // Untimed frames first, so that first-frame work does not count.
    for (int i = 0; i < 5; ++i) world.Step(1.0 / 60.0);
    for (auto _ : state) world.Step(1.0 / 60.0);
    state.counters["visible"] = renderer->Stats().visible;
    state.counters["casters"] = renderer->Stats().shadowCasters;
}
BENCHMARK(BM_HeadlessFrame2000Cubes)->Unit(benchmark::kMillisecond);

bool WriteScreenshot(const std::string& path) {
    Resize(1280, 720);
    Scene scene({});
    for (int i = 0; i < 90; ++i) {  // a second and a half: the smoke rises
        // The list is emptied and filled again before each step, because the step is what draws
        // the frame; without the clearing the quads would pile up over the 90 frames.
        auto& ui = Engine::UiDrawList::Current();
        ui.Clear();
        // The dark panel is queued ahead of the captions that lie on it. It has no texture, just a
        // half-transparent colour.
        ui.quads.push_back(
            {{16, 720 - 70}, {560, 720 - 16}, {0, 0}, {1, 1}, {0.05f, 0.07f, 0.10f, 0.55f}, nullptr});
        Caption("Harnvik - lit test scene", 30, 720 - 52, 26, Engine::Color::White());
        Caption("sun with soft shadows, sky, fog, smoke, instanced meshes", 30, 720 - 64 + 0.0f, 13,
                {0.85f, 0.88f, 0.92f, 1.0f});
        scene.world.Step(1.0 / 60.0);
    }
    const bool ok = scene.renderer->SaveScreenshot(path);
    // Keeps the caption from being drawn in whatever runs next, since the list outlives this
    // scene.
    Engine::UiDrawList::Current().Clear();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    std::vector<char*> rest;
    // Separates our own flag from the rest, which go to the benchmark library. The program name
    // stays first in the list, where the library expects it.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0) {
            // 13 is the length of "--screenshot=", so this is the text after the equals sign. If
            // nothing follows it, the path is empty and no picture is taken.
            screenshot = argv[i] + 13;
        } else {
            rest.push_back(argv[i]);
        }
    }
    Engine::RegisterRenderTypes();
    g_window = std::make_shared<Engine::Window>();
    Engine::WindowSettings settings;
    // With vertical sync on, frames would wait for the display and the figures would show its
    // refresh rate instead of the renderer's cost.
    settings.vsync = false;
    settings.resizable = false;
    // A failed open is not fatal: the windowed benchmarks report an error and the headless one
    // still runs.
    if (!g_window->Open(settings)) g_window.reset();
    if (g_window) std::printf("renderer: %s\n", g_window->RendererDescription().c_str());
    // A requested picture that cannot be made ends the program with code 1 before any benchmark
    // starts.
    if (!screenshot.empty() && (!g_window || !WriteScreenshot(screenshot))) return 1;

    // The library takes the count by address and lowers it as it removes its flags, so it needs a
    // variable of its own.
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Lets go of the window while main is still running instead of leaving it to the destruction
    // of globals after main.
    g_window.reset();
    return 0;
}
