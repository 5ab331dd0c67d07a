#pragma once

// Engine-internal: one shader source serves both drawing paths. The sources carry no #version
// line; the loader puts the path's preamble in front.

#include <string>

namespace Engine {

/// The two kinds of context the renderer draws with.
enum class GlFlavour {
    Desktop,  ///< OpenGL 3.3 core (GLSL 330)
    Es,       ///< OpenGL ES 3.0 (GLSL ES 300): phones, and the fallback on desktops without 3.3
};

/// What goes in front of every shader source: the #version line, then on ES default precisions
/// for floats, ints and every sampler type (highp: the lighting and the shadow comparisons need
/// it), then the path's macros:
/// - `GLES` is defined (as 1) on ES only, for the rare source that must differ;
/// - `NOPERSPECTIVE` is the `noperspective` qualifier on desktop and nothing on ES (which lacks
///   it); use it only on varyings of primitives drawn with w = 1, where both mean the same.
/// `defines` (whole "#define X\n" lines) follow the preamble.
std::string ShaderPreamble(GlFlavour flavour, const std::string& defines = {});

}  // namespace Engine
