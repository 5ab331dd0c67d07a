/*
 * Turns the node by speed times frame time, so at 40 degrees per second a full turn takes 9
 * seconds at any frame rate.
 */
#include "game/menus/PreviewTurntable.h"

#include "platform/core/Node.h"
#include "platform/core/Time.h"

namespace Harnvik {

void PreviewTurntable::Reflect(Engine::TypeBuilder<PreviewTurntable>& t) {
    t.Field("degreesPerSecond", &PreviewTurntable::degreesPerSecond);
}

void PreviewTurntable::Update() {
    GetNode().Rotate(Engine::Vector3(0.0f, degreesPerSecond * Engine::Time::DeltaTime(), 0.0f),
                     Engine::Space::World);
}

}  // namespace Harnvik
