#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {

enum class LightShadows {
    None,
    /// One shadow-map lookup: crisp, cheapest.
    Hard,
    /// Filtered over neighbouring texels: softer edges.
    Soft,
};

/// The scene's sun: a directional light shining along its node's forward. The renderer uses the
/// first enabled light in an active node; it alone casts shadows (one shadow map that covers
/// the view up to RenderService's shadow distance).
class Light : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    /// Multiplies the colour.
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::Soft;
    /// 0: shadows do not darken at all, 1: shadowed surfaces get ambient light only.
    float shadowStrength = 0.85f;

    /// Designer fields: color, intensity, shadows, shadowStrength.
    static void Reflect(TypeBuilder<Light>& t);
    /// The light the renderer uses in the current world, or nullptr.
    static Light* Active();
};

}  // namespace Engine
