#pragma once

namespace Engine::GlShaders {

/// The GLSL sources of GlBackend's programs, without #version (ShaderPreamble adds it). The
/// colour chunk goes in front of the lit, terrain and sky sources; see each for its switches.
extern const char* const kColourChunk;
extern const char* const kMeshVertex;
extern const char* const kLitFragment;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kUiPlainFragment;

}  // namespace Engine::GlShaders
