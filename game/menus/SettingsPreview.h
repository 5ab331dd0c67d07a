#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class AudioSource;
class Slider;
class Toggle;
}  // namespace Engine

namespace Harnvik {

/// Binds the settings screen's controls to the stored player settings. The controls change the
/// record in memory only; the file is written on Play or Exit.
class SettingsPreview : public Engine::Component {
public:
    Engine::Ref<Engine::Toggle> _autoShootToggle;
    Engine::Ref<Engine::Slider> _touchpadSensitivitySlider;
    Engine::Ref<Engine::Slider> _touchpadAimingSensitivitySlider;
    Engine::Ref<Engine::AudioSource> _click;

    static void Reflect(Engine::TypeBuilder<SettingsPreview>& t);

    /// Slider handlers: the record takes the slider's value.
    void TouchpadSensitivityChanged();
    void TouchpadAimingSensitivityChanged();
    /// Toggle handler: the record takes the toggle's state; click.
    void AutoShootToggleChanged();

protected:
    /// The screen opens: the file is read, then the controls show the record (without running
    /// their handlers).
    void Start() override;
};

}  // namespace Harnvik
