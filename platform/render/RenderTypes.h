#pragma once

namespace Engine {

/// Registers the render components (Camera, MeshRenderer, Light, RenderSettings, Terrain,
/// ParticleSystem), their enums and the Material record with the type registry, and the asset
/// loaders: Texture (PNG/JPEG under content/), Mesh ("primitive:cube", "primitive:sphere",
/// "primitive:capsule", "primitive:cylinder", "primitive:plane", "primitive:quad"), Material
/// (.json) and TerrainData (.json). Safe to call more than once.
void RegisterRenderTypes();

}  // namespace Engine
