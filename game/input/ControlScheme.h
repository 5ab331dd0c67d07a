#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Harnvik {

/// Picks the controls of a scene that carries both: the keyboard-and-mouse controller and its
/// HUD, or the touch controller and its on-screen controls. It goes first in the scene and
/// switches the two groups when it wakes, so the unused controller never wakes and the node
/// tagged "InputController" that everything else finds is the chosen one.
class ControlScheme : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::Node>> _desktopObjects;
    std::vector<Engine::Ref<Engine::Node>> _touchObjects;

    static void Reflect(Engine::TypeBuilder<ControlScheme>& t);

    /// Touch controls when asked for (--touch) or when a touch screen is the only pointer (a
    /// phone); keyboard and mouse otherwise, also on a desktop with a touch screen.
    static bool ChooseTouch(bool forced, bool touchScreen, bool mousePresent) {
        return forced || (touchScreen && !mousePresent);
    }
    /// The process-wide choice, made at start; keyboard and mouse unless set.
    static void SetTouch(bool touch) { _touch = touch; }
    static bool IsTouch() { return _touch; }

protected:
    void Awake() override;

private:
    static inline bool _touch = false;
};

}  // namespace Harnvik
