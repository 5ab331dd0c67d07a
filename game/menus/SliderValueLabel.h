#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Slider;
class Text;
}  // namespace Engine

namespace Harnvik {

/// Shows a slider's value as a whole number beside it (the settings screen's sensitivities).
class SliderValueLabel : public Engine::Component {
public:
    Engine::Ref<Engine::Slider> slider;
    Engine::Ref<Engine::Text> label;

    static void Reflect(Engine::TypeBuilder<SliderValueLabel>& t);

protected:
    void LateUpdate() override;
};

}  // namespace Harnvik
