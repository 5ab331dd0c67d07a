/*
 * Maps each frame phase to a fixed label; the strings are literals, so callers may keep the
 * pointer and must not free it.
 */
#include "platform/core/FrameProfiler.h"

namespace Engine {

const char* FrameProfiler::Name(FramePhase phase) {
    switch (phase) {
        case FramePhase::BeginFrame:
            return "begin frame";
        case FramePhase::Physics:
            return "physics";
        case FramePhase::FrameTicks:
            return "frame ticks";
        case FramePhase::Animation:
            return "animation";
        case FramePhase::Navigation:
            return "navigation";
        case FramePhase::LateTicks:
            return "late ticks";
        case FramePhase::UiBuild:
            return "ui build";
        case FramePhase::RenderSubmit:
            return "render submit";
        case FramePhase::ShadowPass:
            return "shadow pass";
        case FramePhase::OpaquePass:
            return "opaque pass";
        case FramePhase::SkyPass:
            return "sky pass";
        case FramePhase::ParticlePass:
            return "particle pass";
        case FramePhase::UiPass:
            return "ui pass";
        case FramePhase::Present:
            return "present";
        // Count is the number of phases and not a phase. With it listed and no default case, a
        // compiler can warn when a new phase has no label.
        case FramePhase::Count:
            break;
    }
    return "?";
}

}  // namespace Engine
