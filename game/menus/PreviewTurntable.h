#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Harnvik {

/// Turns a preview model about the world's up axis at a steady speed (game time), so a weapon
/// or location model on show is seen from every side.
class PreviewTurntable : public Engine::Component {
public:
    float degreesPerSecond = 40.0f;

    static void Reflect(Engine::TypeBuilder<PreviewTurntable>& t);

protected:
    void Update() override;
};

}  // namespace Harnvik
