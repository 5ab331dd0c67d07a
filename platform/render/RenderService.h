#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/DynamicResolution.h"

namespace Engine {

class Window;
class RenderBackend;
struct RenderFrame;

/// Figures of the last frame drawn (also counted by the null backend, which culls and batches
/// the same way and only skips the drawing).
struct RenderStats {
    int renderers = 0;      ///< enabled mesh renderers in active nodes with a mesh
    int visible = 0;        ///< of those, inside the camera's view
    int batches = 0;        ///< instanced draws of the main pass (one per mesh + material)
    int shadowCasters = 0;  ///< renderers drawn into the shadow map
    int shadowBatches = 0;
    int particles = 0;
    int uiQuads = 0;
    bool shadowPass = false;
    bool hasCamera = false;
};

/// How much the renderer spends per pixel (the graphics options' quality). The sun disc, the
/// hemisphere ambient and the fog's sky tint are drawn at every setting.
enum class RenderQuality {
    /// One filtered shadow-map lookup (a texel-wide edge); the terrain shows its strongest
    /// layer only, with hard seams between layers; a clear sky.
    Low,
    /// One filtered lookup; the terrain blends its two strongest layers; the cloud layer.
    Medium,
    /// Nine filtered lookups over a wider footprint (the softest edges); as medium otherwise.
    High,
};

/// Parts of the per-pixel and per-vertex work that a measurement can leave out one at a time
/// (the scene benchmark prices each this way); a player's renderer draws them all.
enum class RenderFeature : std::uint32_t {
    ShadowLookups,      ///< the lit shaders' shadow-map lookups (the shadow pass still runs)
    Textures,           ///< surface texture lookups: every surface shows its textures' mean colour
    TerrainBlend,       ///< the terrain's second layer where two meet (medium and high)
    ToneMap,            ///< tone map and sRGB encoding of the result
    Fog,                ///< fog and its sky tint
    HemisphereAmbient,  ///< sky-and-ground ambient: the sky's ambient from every side
    CornerOcclusion,    ///< baked corner occlusion
    Sky,                ///< the sky pass (the view is cleared to the horizon colour)
    Clouds,             ///< the sky's cloud layer
    Bones,              ///< the skinned meshes' bone lookups (soldiers stand in their bind pose)
    Decals,             ///< bullet holes and scorch marks (DecalPool)
    Casings,            ///< thrown pieces such as shell casings (MeshParticles)
    Count,
};
/// The name of a feature as tools print and take it ("shadow-lookups", "tone-map", ...).
const char* RenderFeatureName(RenderFeature feature);
/// One bit per RenderFeature.
constexpr std::uint32_t RenderFeatureBit(RenderFeature feature) {
    return 1u << static_cast<std::uint32_t>(feature);
}

/// Quality settings of the renderer.
struct RenderServiceSettings {
    /// May change at any time.
    RenderQuality quality = RenderQuality::Medium;
    /// Texels per side of the shadow map (256 to 8192).
    int shadowMapSize = 1024;
    /// Metres from the camera that the shadow map covers (the smaller, the crisper).
    float shadowDistance = 60.0f;
    /// False: no shadow pass, whatever the light asks (the player's "shadows off").
    bool shadows = true;
    /// Samples per pixel of the 3D scene (0 or 1: none). Fixed when the service is created.
    int msaaSamples = 0;
    /// Share of the window's width and height the 3D view is drawn at (0.25 to 1); the present
    /// scales it up. The UI is always drawn at the window's size.
    float renderScale = 1.0f;
    /// Lowers the render scale (not below minRenderScale) while frames take longer than
    /// targetFrameMs and raises it again (up to renderScale) when they are well within it
    /// (DynamicResolution). A frame is timed from its start to the end of its present, so a
    /// frame cap's wait between frames does not count.
    bool dynamicResolution = false;
    /// Scale the view up with bilinear filtering instead of whole pixels (costs a software
    /// renderer about 6 ms a frame at 1280x720).
    bool smoothUpscale = false;
    float minRenderScale = 0.5f;
    float targetFrameMs = 1000.0f / 60.0f;
    /// RenderFeatureBit()s of the features left out, for measurements. Fixed when the service
    /// is created.
    std::uint32_t featuresOff = 0;
};

/// Draws the world once per frame in the Render hook: the main camera's view (opaque meshes in
/// instanced batches culled against its view, terrain, one directional light with a shadow
/// map, ambient light, fog, the sky gradient, particles as billboards), then
/// UiDrawList::Current() in screen pixels on top. With a window it draws through OpenGL and
/// presents the frame; with none (headless) it runs a null backend that still culls and counts.
/// Add it after the UI service, whose Render fills the draw list.
class RenderService : public EngineService {
public:
    using Settings = RenderServiceSettings;

    /// `window` empty or not open: the null backend.
    explicit RenderService(std::shared_ptr<Window> window, Settings settings = {});
    ~RenderService() override;

    /// Notes when the frame's work starts (dynamic resolution times the work, not the wait
    /// for a frame cap between frames).
    void BeginFrame() override;
    /// The steady clock (nanoseconds) that frames are timed by; tests give one whose frames take
    /// what they say, so dynamic resolution sees no scheduling noise.
    void SetFrameClock(std::function<std::int64_t()> clock);
    /// Builds and draws this frame, then presents it.
    void Render() override;

    /// Writes the last drawn frame as a PNG, top row first. False with one error line when
    /// there is no frame (headless) or the file cannot be written.
    bool SaveScreenshot(const std::string& pngPath);
    /// Reads the last drawn frame as RGBA8, top row first; false when there is none.
    bool ReadLastFrame(int& width, int& height, std::vector<std::uint8_t>& rgba);

    /// True with the null backend (no window, or OpenGL could not start).
    bool IsHeadless() const { return _headless; }
    /// True when the window's frames are drawn in software (Window::IsSoftwareRenderer).
    bool IsSoftwareRenderer() const { return _software; }
    /// Figures of the frame built last.
    const RenderStats& Stats() const { return _stats; }
    /// The shadow distance and the render scale settings may change at any time; the map size
    /// and multisampling are fixed when the service is created.
    Settings& GetSettings() { return _settings; }
    /// The share of the window's size the 3D view was drawn at last.
    float RenderScale() const { return _scale; }

private:
    void BuildFrame(RenderFrame& frame);
    void UpdateRenderScale();

    std::shared_ptr<Window> _window;
    std::unique_ptr<RenderBackend> _backend;
    std::unique_ptr<RenderFrame> _frame;
    Settings _settings;
    RenderStats _stats;
    bool _headless = true;
    bool _software = false;
    float _scale = 1.0f;
    DynamicResolution _dynamic;
    bool _dynamicOn = false;
    // Wall time from BeginFrame to the end of the present, of this frame and of the last one.
    std::function<std::int64_t()> _clock;
    std::int64_t _frameStartNs = 0;
    double _lastFrameMs = -1.0;
};

/// Writes the last frame of the current world's renderer as a PNG (the --screenshot flag).
bool SaveScreenshot(const std::string& pngPath);

}  // namespace Engine
