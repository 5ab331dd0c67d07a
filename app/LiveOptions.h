#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/core/World.h"

namespace Engine {
class Text;
}  // namespace Engine

namespace Harnvik {

/// Applies, at the start of every frame, the player's options that hold whatever the scene: the
/// effects and UI volumes (AudioService groups), silence while the window is out of focus (when
/// the option says so), and the colour of the HUD's "Crosshair" text (its alpha kept).
class LiveOptions : public Engine::EngineService {
public:
    explicit LiveOptions(Engine::World& world);

    void BeginFrame() override;

    /// The window gained (true) or lost (false) the keyboard focus.
    void SetFocused(bool focused);

    /// "#RRGGBB" as a colour with `alpha`; white for anything else.
    static Engine::Color ParseColour(const std::string& text, float alpha);

private:
    Engine::World& _world;
    bool _focused = true;
    Engine::Ref<Engine::Text> _crosshair;
    std::int64_t _frames = 0;
};

}  // namespace Harnvik
