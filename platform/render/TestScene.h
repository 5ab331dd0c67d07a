#pragma once

#include "platform/core/World.h"

namespace Engine {

/// A small lit scene built in code for render tests, benchmarks and the engine's sandbox:
/// a textured ground, a red box left of the view's centre and a blue one right of it, a
/// sphere, a few crates and pillars casting shadows, a sun, sky, fog and a smoke plume. The
/// camera (tagged "MainCamera") stands at (0, 3, -10) looking at (0, 1, 0).
struct LitTestSceneOptions {
    /// Extra lit cubes on a grid behind the scene (the benchmark's load).
    int extraCubes = 0;
    bool shadows = true;
    bool fog = true;
    bool particles = true;
};

/// Builds the scene into `world` (call RegisterRenderTypes first when content will be loaded).
void BuildLitTestScene(World& world, const LitTestSceneOptions& options = {});

}  // namespace Engine
