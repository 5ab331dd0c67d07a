#pragma once

#include "app/Options.h"
#include "game/menus/GameOptions.h"
#include "platform/render/RenderService.h"
#include "platform/render/Window.h"

namespace Harnvik {

/// What the game starts with: the player's options, where the command line does not say
/// otherwise (--resolution, --fullscreen, --windowed win over the options file).
struct StartSettings {
    Engine::WindowSettings window;
    Engine::RenderServiceSettings render;
    /// Frames per second the main loop holds to; 0: as fast as it can.
    int frameCap = 60;
    /// The listener's master volume, 0..1.
    float masterVolume = 1.0f;
};

/// The start settings from the player's options and the command line.
StartSettings MakeStartSettings(const GameOptions& options, const Options& commandLine);

/// The renderer's quality for the options that can change while it runs (shadows, render scale,
/// dynamic resolution), over `render`. The map size and multisampling count only at start.
/// Dynamic resolution "auto" is on when `softwareRenderer` (known once the renderer runs: the
/// start settings take it as off, and the game applies the options again when it knows).
void ApplyGraphics(const GameOptions& options, Engine::RenderServiceSettings& render, bool softwareRenderer = false);

}  // namespace Harnvik
