/*
 * Links the settings controls to the shared record in SaveLoad: opening the screen copies file to
 * record to controls, and each handler then copies one control back to the record. An unset
 * control is skipped, so a screen may go without some of them.
 */
#include "game/menus/SettingsPreview.h"

#include "game/menus/SaveLoad.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace Harnvik {

void SettingsPreview::Reflect(Engine::TypeBuilder<SettingsPreview>& t) {
    t.Field("_autoShootToggle", &SettingsPreview::_autoShootToggle)
        .Field("_touchpadSensitivitySlider", &SettingsPreview::_touchpadSensitivitySlider)
        .Field("_touchpadAimingSensitivitySlider", &SettingsPreview::_touchpadAimingSensitivitySlider)
        .Field("_click", &SettingsPreview::_click)
        .Method("TouchpadSensitivityChanged", &SettingsPreview::TouchpadSensitivityChanged)
        .Method("TouchpadAimingSensitivityChanged", &SettingsPreview::TouchpadAimingSensitivityChanged)
        .Method("AutoShootToggleChanged", &SettingsPreview::AutoShootToggleChanged);
}

void SettingsPreview::Start() {
    // Must come before the controls are filled. A successful load replaces the record, including
    // changes not yet saved; with no file or a bad one the record stays, and the controls show
    // that.
    SaveLoad::LoadPlayerPreferences();
    if (_autoShootToggle) _autoShootToggle->SetIsOnWithoutNotify(SaveLoad::IsAutoShoot());
    if (_touchpadSensitivitySlider)
        _touchpadSensitivitySlider->SetValueWithoutNotify(SaveLoad::TouchpadSensitivity());
    if (_touchpadAimingSensitivitySlider)
        _touchpadAimingSensitivitySlider->SetValueWithoutNotify(SaveLoad::TouchpadAimingSensitivity());
}

void SettingsPreview::TouchpadSensitivityChanged() {
    if (_touchpadSensitivitySlider) SaveLoad::SetTouchpadSensitivity(_touchpadSensitivitySlider->Value());
}

void SettingsPreview::TouchpadAimingSensitivityChanged() {
    if (_touchpadAimingSensitivitySlider)
        SaveLoad::SetTouchpadAimingSensitivity(_touchpadAimingSensitivitySlider->Value());
}

void SettingsPreview::AutoShootToggleChanged() {
    if (_autoShootToggle) SaveLoad::SetIsAutoShoot(_autoShootToggle->IsOn());
    // Outside the toggle's check, so the click sounds even when no toggle is set.
    if (_click) _click->Play();
}

}  // namespace Harnvik
