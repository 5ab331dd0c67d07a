/*
 * Switches one group of nodes off and the other on when it wakes, by a process-wide flag. Setting
 * the flag afterwards does not switch them again.
 */
#include "game/input/ControlScheme.h"

#include "platform/core/Node.h"

namespace Harnvik {

void ControlScheme::Reflect(Engine::TypeBuilder<ControlScheme>& t) {
    t.Field("_desktopObjects", &ControlScheme::_desktopObjects)
        .Field("_touchObjects", &ControlScheme::_touchObjects);
}

void ControlScheme::Awake() {
    // Off before on: two controllers are never awake together.
    const auto& off = _touch ? _desktopObjects : _touchObjects;
    // A node listed in both groups ends up active.
    const auto& on = _touch ? _touchObjects : _desktopObjects;
    for (const auto& node : off)
        if (node) node->SetActive(false);
    for (const auto& node : on)
        if (node) node->SetActive(true);
}

}  // namespace Harnvik
