#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Node;
}

/// Turns the splash scene's loading spinner by a fixed step each frame (not per second).
class SplashScreen1 : public Engine::Component {
public:
    static constexpr float DegreesPerFrame = 5.0f;

    Engine::Ref<Engine::Node> loadingspinner;

    static void Reflect(Engine::TypeBuilder<SplashScreen1>& t);

protected:
    /// 5 degrees about the spinner's own local Z axis.
    void Update() override;
};
