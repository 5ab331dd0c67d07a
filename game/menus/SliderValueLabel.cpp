/*
 * Rewrites the label every frame with the slider's value as a whole number; lround takes halves
 * away from zero, so 2.5 shows as 3.
 */
#include "game/menus/SliderValueLabel.h"

#include <cmath>
#include <string>

#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Harnvik {

void SliderValueLabel::Reflect(Engine::TypeBuilder<SliderValueLabel>& t) {
    t.Field("slider", &SliderValueLabel::slider).Field("label", &SliderValueLabel::label);
}

void SliderValueLabel::LateUpdate() {
    if (slider && label) label->text = std::to_string(static_cast<int>(std::lround(slider->Value())));
}

}  // namespace Harnvik
