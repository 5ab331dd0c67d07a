#include "app/ApplyOptions.h"

#include <algorithm>

namespace Harnvik {

void ApplyGraphics(const GameOptions& options, Engine::RenderServiceSettings& render, bool softwareRenderer) {
    // "High" is the renderer's own quality; "low" halves the map and covers less ground.
    render.shadows = options.shadowQuality != ShadowQuality::Off;
    render.shadowMapSize = options.shadowQuality == ShadowQuality::Low ? 512 : 1024;
    render.shadowDistance = options.shadowQuality == ShadowQuality::Low ? 35.0f : 60.0f;
    render.renderScale = static_cast<float>(options.renderScalePercent) / 100.0f;
    render.dynamicResolution = DynamicResolutionOn(options.dynamicResolution, softwareRenderer);
    render.minRenderScale = DynamicResolutionFloor(options.dynamicResolution, render.renderScale);
    // A smaller view scaled up with whole pixels looks blocky; bilinear reads as a softer picture.
    render.smoothUpscale = true;
    // Slow frames are those over the frame cap's budget (60 fps when uncapped).
    render.targetFrameMs = 1000.0f / static_cast<float>(options.frameCap > 0 ? options.frameCap : 60);
    render.quality = static_cast<Engine::RenderQuality>(options.graphicsQuality);
}

StartSettings MakeStartSettings(const GameOptions& options, const Options& commandLine) {
    StartSettings out;
    out.window.width = commandLine.resolutionGiven ? commandLine.width : options.width;
    out.window.height = commandLine.resolutionGiven ? commandLine.height : options.height;
    out.window.fullscreen = commandLine.fullscreen ? true
                            : commandLine.windowed ? false
                                                   : options.displayMode != DisplayMode::Window;
    out.window.vsync = options.vsync;
    out.window.gl = commandLine.gles ? Engine::GlChoice::Es : Engine::GlChoice::Auto;
    ApplyGraphics(options, out.render);
    out.render.msaaSamples = options.antiAliasing == AntiAliasing::Msaa4   ? 4
                             : options.antiAliasing == AntiAliasing::Msaa2 ? 2
                                                                           : 0;
    out.frameCap = options.frameCap;
    out.masterVolume = static_cast<float>(options.masterVolume) / 100.0f;
    return out;
}

}  // namespace Harnvik
