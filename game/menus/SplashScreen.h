#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Task.h"

/// The splash scene's timer: three seconds of game time, whatever the frame rate, then the menu
/// scene replaces the splash.
class SplashScreen : public Engine::Component {
public:
    /// Scene loaded when the wait is over.
    static constexpr const char* MenuScene = "menu";
    static constexpr double WaitSeconds = 3.0;

    static void Reflect(Engine::TypeBuilder<SplashScreen>& t);

protected:
    /// Starts the "loadMenu" task.
    void Start() override;

private:
    Engine::Task loadMenu();
};
