/*
 * Builds the text to put before a shader source, with the version line first because GLSL allows
 * only comments and white space ahead of it.
 */
#include "platform/render/ShaderPreamble.h"

namespace Engine {

std::string ShaderPreamble(GlFlavour flavour, const std::string& defines) {
    std::string text;
    if (flavour == GlFlavour::Es) {
        text =
            "#version 300 es\n"
            "precision highp float;\n"
            "precision highp int;\n"
            "precision highp sampler2D;\n"
            "precision highp sampler2DShadow;\n"
            "precision highp sampler2DArray;\n"
            "precision highp sampler3D;\n"
            "precision highp samplerCube;\n"
            "#define GLES 1\n"
            "#define NOPERSPECTIVE\n";
    } else {
        text =
            "#version 330 core\n"
            "#define NOPERSPECTIVE noperspective\n";
    }
    text += defines;
    // Ends an unterminated last define, so the first line of the shader source cannot run on into
    // it.
    if (!defines.empty() && defines.back() != '\n') text += '\n';
    return text;
}

}  // namespace Engine
