#pragma once

// Engine-internal: the one place that includes OpenGL. Desktop builds load it through libepoxy,
// which serves both kinds of context. Phone and browser builds, and builds with
// HARNVIK_GL_ES_HEADERS, take the plain OpenGL ES 3.0 headers instead, which declare only what
// ES 3.0 has: a desktop-only call then fails to compile.

#if defined(__ANDROID__) || defined(__EMSCRIPTEN__) || defined(HARNVIK_GL_ES_HEADERS)
#include <GLES3/gl3.h>
#define HARNVIK_GL_ES_ONLY 1
#else
#include <epoxy/gl.h>
#endif

namespace Engine::GlApi {

/// True when the current context is desktop OpenGL (false for OpenGL ES).
bool IsDesktop();
/// The current context's version times ten: 45 for 4.5, 30 for ES 3.0; 0 when unknown.
int Version();

}  // namespace Engine::GlApi
