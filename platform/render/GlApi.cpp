#include "platform/render/GlApi.h"

#include <cctype>

namespace Engine::GlApi {

#if defined(HARNVIK_GL_ES_ONLY)
bool IsDesktop() { return false; }

int Version() {
    // "OpenGL ES 3.2 Mesa 22.3.6": the first digit, a dot, the next digit.
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!text) return 0;
    for (const char* p = text; *p != '\0'; ++p)
        if (std::isdigit(static_cast<unsigned char>(p[0])) && p[1] == '.' &&
            std::isdigit(static_cast<unsigned char>(p[2])))
            return (p[0] - '0') * 10 + (p[2] - '0');
    return 0;
}
#else
bool IsDesktop() { return epoxy_is_desktop_gl(); }
int Version() { return epoxy_gl_version(); }
#endif

}  // namespace Engine::GlApi
