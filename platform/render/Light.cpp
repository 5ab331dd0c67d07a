/*
 * Registers the light's designer fields with the type registry and looks up the current world's
 * light, giving nullptr when no world is current.
 */
#include "platform/render/Light.h"

#include "platform/core/World.h"

namespace Engine {

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength);
}

Light* Light::Active() {
    World* world = World::CurrentOrNull();
    return world ? world->FindComponent<Light>() : nullptr;
}

}  // namespace Engine
