#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/render/Texture.h"

namespace Engine {

enum class FogMode {
    /// Fades from none at fogStartDistance to full at fogEndDistance.
    Linear,
    /// 1 - exp(-density * distance).
    Exponential,
    /// 1 - exp(-(density * distance)^2).
    ExponentialSquared,
};

/// The scene's environment: ambient light, fog and the sky gradient. One per scene; the
/// renderer uses the first enabled one in an active node, or these defaults when there is none.
class RenderSettings : public Component {
public:
    /// Light that reaches every surface, also in shadow.
    Color ambientLight{0.36f, 0.38f, 0.44f, 1.0f};
    /// Fog over meshes and terrain (not over the sky).
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.62f, 0.70f, 0.78f, 1.0f};
    float fogDensity = 0.01f;
    float fogStartDistance = 30.0f;
    float fogEndDistance = 250.0f;
    /// Sky straight up, at the horizon and straight down.
    Color skyTopColor{0.22f, 0.42f, 0.78f, 1.0f};
    Color skyHorizonColor{0.70f, 0.80f, 0.90f, 1.0f};
    Color skyBottomColor{0.32f, 0.30f, 0.28f, 1.0f};
    /// A tiling cloud-density image (red channel) laid over the sky at medium and high quality;
    /// nullptr: a clear sky.
    std::shared_ptr<Texture> cloudTexture;
    /// How far the clouds drift, in repeats of the texture per second along x and z.
    Vector2 cloudDrift{0.004f, 0.0015f};

    /// Designer fields: every value above by its name (cloudTexture is a path).
    static void Reflect(TypeBuilder<RenderSettings>& t);
    /// The settings the renderer uses in the current world, or nullptr (defaults apply).
    static RenderSettings* Active();

protected:
    void OnValidate() override;
};

}  // namespace Engine
