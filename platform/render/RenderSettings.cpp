/*
 * Binds the environment fields to their names, finds the current world's settings component and
 * corrects fog values that cannot be drawn.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Engine {

void RenderSettings::Reflect(TypeBuilder<RenderSettings>& t) {
    t.Field("ambientLight", &RenderSettings::ambientLight)
        .Field("fog", &RenderSettings::fog)
        .Field("fogMode", &RenderSettings::fogMode)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogDensity", &RenderSettings::fogDensity)
        .Field("fogStartDistance", &RenderSettings::fogStartDistance)
        .Field("fogEndDistance", &RenderSettings::fogEndDistance)
        .Field("skyTopColor", &RenderSettings::skyTopColor)
        .Field("skyHorizonColor", &RenderSettings::skyHorizonColor)
        .Field("skyBottomColor", &RenderSettings::skyBottomColor)
        .Field("cloudTexture", &RenderSettings::cloudTexture)
        .Field("cloudDrift", &RenderSettings::cloudDrift);
}

RenderSettings* RenderSettings::Active() {
    // Gives nullptr both when no world is current and when the world holds no such component.
    World* world = World::CurrentOrNull();
    return world ? world->FindComponent<RenderSettings>() : nullptr;
}

// A negative density is raised to 0 in every fog mode. The distances are checked in linear mode
// only, because the exponential formulas do not use them.
void RenderSettings::OnValidate() {
    if (fogDensity < 0.0f) {
        Log::Error("RenderSettings: fogDensity " + std::to_string(fogDensity) + " is negative; using 0");
        fogDensity = 0.0f;
    }
    // The negated test also catches NaN and equal distances: 30 and 30 leave no span to fade over.
    if (fogMode == FogMode::Linear && !(fogEndDistance > fogStartDistance)) {
        Log::Error("RenderSettings: fogEndDistance must lie beyond fogStartDistance; fog turned off");
        fog = false;
    }
}

}  // namespace Engine
