#pragma once

#include <memory>

#include "platform/render/RenderService.h"

namespace Engine {

class World;
class Window;
class InputService;
class RenderService;
class AudioService;

/// Registers every engine component type and asset loader (safe to call more than once).
void RegisterEngineTypes();

/// The services a world needs, added in the order of the frame (docs/engine.md). With no open
/// window the renderer and sound use their null backends, as in a headless run.
struct EngineServices {
    InputService* input = nullptr;
    RenderService* render = nullptr;
    AudioService* audio = nullptr;
};
/// `render` sets the renderer's quality (the player's graphics options).
EngineServices AddEngineServices(World& world, std::shared_ptr<Window> window, bool nullAudio,
                                 RenderServiceSettings render = {});

}  // namespace Engine
