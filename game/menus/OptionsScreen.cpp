/*
 * Carries the options between the store's record in memory and the sliders and toggles of a panel.
 * Opening the panel copies the record into the controls without notifying; a control's change then
 * reads the controls back into the same record, redraws the value names and hands the renderer,
 * the listener and the window what they can take at once. The record is written to disk only when
 * the panel closes or the player quits. The list of sizes and the last shown positions of the size
 * and colour sliders are set at each opening, and a later change is judged against them, so
 * opening has to come first.
 */
#include "game/menus/OptionsScreen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/menus/OptionsStore.h"
#include "game/menus/SaveLoad.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/RenderService.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace Harnvik {
namespace {
// The slider's position is the index here, and the name of the same index in the next array is
// what gets displayed, so both arrays must keep one order and length. Position 3 stands for 120
// frames per second; 0 frames means no cap.
constexpr std::array<int, 5> kFrameCaps = {0, 30, 60, 120, 144};
constexpr std::array<const char*, 5> kFrameCapNames = {"Off", "30", "60", "120", "144"};
// Indexed by the numeric value of ShadowQuality, which is also the slider's position. A new
// enumerator needs its name at the same place here and a wider upper bound in Changed. The
// anti-aliasing, quality and dynamic resolution names follow the same rule.
constexpr std::array<const char*, 3> kShadowNames = {"Off", "Low", "High"};
constexpr std::array<const char*, 3> kAntiAliasingNames = {"Off", "2x", "4x"};
struct Swatch {
    const char* name;
    const char* colour;
};
// The order is the order of the slider's positions. White has to stay first: ShowOptions puts the
// slider at 0 for a colour that is not in the palette.
constexpr std::array<Swatch, 6> kPalette = {{{"White", "#FFFFFF"},
                                             {"Green", "#40FF40"},
                                             {"Yellow", "#FFE030"},
                                             {"Cyan", "#30E0FF"},
                                             {"Red", "#FF4040"},
                                             {"Magenta", "#FF40FF"}}};

// The palette's entry for a colour, or -1 (a colour written in the file by hand).
int PaletteIndex(const std::string& colour) {
    // Letter case is ignored, so "#ffe030" finds Yellow at index 2. The lengths are compared first
    // because std::equal is given no end for the second string and would read past a shorter one.
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        const std::string entry = kPalette[i].colour;
        if (entry.size() == colour.size() &&
            std::equal(entry.begin(), entry.end(), colour.begin(),
                       [](char a, char b) { return std::toupper(a) == std::toupper(b); }))
            return static_cast<int>(i);
    }
    return -1;
}
// "#RRGGBB" (the store accepts nothing else) as a colour.
Engine::Color ColourOf(const std::string& hex) {
    // Anything but seven characters gives white, which also keeps the three substr offsets inside
    // the string.
    if (hex.size() != 7) return Engine::Color::White();
    const auto channel = [&](std::size_t at) {
        return static_cast<float>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    // The offsets skip the '#' and take two hex digits each: "#40FF40" gives 0x40 = 64, so 64/255
    // or about 0.25 for red and blue, and 1.0 for green. Alpha is always opaque.
    return {channel(1), channel(3), channel(5), 1.0f};
}
constexpr std::array<const char*, 3> kQualityNames = {"Low", "Medium", "High"};
constexpr std::array<const char*, 3> kDynamicNames = {"Off", "On", "Auto"};

// Sets the value without a notification because Changed reads every control: run halfway through
// ShowOptions, it would write controls not yet filled into the options. A control that is not
// assigned is skipped.
void SetSlider(Engine::Slider* slider, float value) {
    if (slider) slider->SetValueWithoutNotify(value);
}
void SetToggle(Engine::Toggle* toggle, bool on) {
    if (toggle) toggle->SetIsOnWithoutNotify(on);
}
int FrameCapIndex(int cap) {
    const auto it = std::find(kFrameCaps.begin(), kFrameCaps.end(), cap);
    // A cap that is not in the list is shown as index 2, which is 60, so the result is always a
    // valid index into both arrays.
    return it == kFrameCaps.end() ? 2 : static_cast<int>(it - kFrameCaps.begin());
}
// The pad look curve's steps: exponents 1 to 3 by halves, shown by name.
constexpr std::array<const char*, 5> kCurveNames = {"Linear", "1.5", "2", "2.5", "3"};
int CurveIndex(float exponent) {
    // Inverse of the exponent that Changed computes: 2.5 gives (2.5 - 1) * 2 = 3, and step 3 gives
    // 1 + 0.5 * 3 = 2.5. An exponent between steps goes to the nearest one, so 1.75 gives 1.5,
    // rounded to step 2. The clamp keeps the result usable as an index into kCurveNames.
    return std::clamp(static_cast<int>(std::lround((exponent - 1.0f) * 2.0f)), 0, 4);
}
int Whole(const Engine::Slider& slider, int lo, int hi) {
    // Callers cast the result to an enum or use it as an array index without another check, so
    // `lo` and `hi` must match the enum or array, whatever range the slider was given in content.
    return std::clamp(static_cast<int>(std::lround(slider.Value())), lo, hi);
}
// A sensitivity or angle takes the slider's whole number only when the slider shows another one
// than the option's (rounded) value: 2.5 from the file survives a change of another control.
void TakeWhole(const Engine::Slider* slider, float& option, int lo, int hi) {
    if (!slider) return;
    const int value = Whole(*slider, lo, hi);
    // With 2.5 in the option the slider reads 3 and the option rounds to 3 as well, so 2.5 stays.
    // Moved to 4, the two differ and the option becomes 4.0.
    if (value != static_cast<int>(std::lround(option))) option = static_cast<float>(value);
}

// What can change while the game runs: the renderer's shadows and scale, the volume, the window.
// The effects and UI volumes and the crosshair follow the options by themselves every frame.
void ApplyNow(const GameOptions& o, bool resized) {
    Engine::World& world = Engine::World::Current();
    if (auto* render = world.GetService<Engine::RenderService>()) {
        auto& settings = render->GetSettings();
        settings.shadows = o.shadowQuality != ShadowQuality::Off;
        // Low draws shadows over a shorter distance. The value for Off does not matter, as shadows
        // are disabled just above.
        settings.shadowDistance = o.shadowQuality == ShadowQuality::Low ? 35.0f : 60.0f;
        // Must be set before minRenderScale, which is derived from it. At 60 percent the scale is
        // 0.6: with Auto the floor is 0.6, since the scale is already under 0.7, and with On it is
        // 0.5.
        settings.renderScale = static_cast<float>(o.renderScalePercent) / 100.0f;
        settings.dynamicResolution = DynamicResolutionOn(o.dynamicResolution, render->IsSoftwareRenderer());
        settings.minRenderScale = DynamicResolutionFloor(o.dynamicResolution, settings.renderScale);
        // A plain cast by number: Engine::RenderQuality must list its values in the order of
        // GraphicsQuality.
        settings.quality = static_cast<Engine::RenderQuality>(o.graphicsQuality);
    }
    Engine::AudioListener::SetVolume(static_cast<float>(o.masterVolume) / 100.0f);
    if (auto* windows = world.GetService<Engine::WindowService>()) {
        if (Engine::Window* window = windows->GetWindow()) window->SetVSync(o.vsync);
    }
    // The window takes the chosen size when it leaves full screen, not the desktop's.
    const bool full = o.displayMode != DisplayMode::Window;
    // Changed runs for every control, so the window is touched only when a new size was chosen or
    // its full screen state differs from the option. Without this test, moving a volume slider
    // would set the resolution again.
    if (resized || Engine::Screen::FullScreen() != full)
        Engine::Screen::SetResolution(o.width, o.height, full);
}
}  // namespace

void OptionsScreen::Reflect(Engine::TypeBuilder<OptionsScreen>& t) {
    // The registered names are strings of their own, so renaming a member does not rename its
    // entry. `_modes`, `_shownMode` and `_shownColour` are left out because ShowOptions rebuilds
    // them at each opening.
    t.Field("_panel", &OptionsScreen::_panel)
        .Field("_hide", &OptionsScreen::_hide)
        .Field("_lookSensitivity", &OptionsScreen::_lookSensitivity)
        .Field("_scopedLookSensitivity", &OptionsScreen::_scopedLookSensitivity)
        .Field("_padLookSensitivity", &OptionsScreen::_padLookSensitivity)
        .Field("_padDeadZone", &OptionsScreen::_padDeadZone)
        .Field("_padResponseCurve", &OptionsScreen::_padResponseCurve)
        .Field("_padResponseCurveText", &OptionsScreen::_padResponseCurveText)
        .Field("_carCameraSensitivity", &OptionsScreen::_carCameraSensitivity)
        .Field("_invertY", &OptionsScreen::_invertY)
        .Field("_toggleScope", &OptionsScreen::_toggleScope)
        .Field("_holdCrouch", &OptionsScreen::_holdCrouch)
        .Field("_resolution", &OptionsScreen::_resolution)
        .Field("_resolutionText", &OptionsScreen::_resolutionText)
        .Field("_fullScreen", &OptionsScreen::_fullScreen)
        .Field("_vsync", &OptionsScreen::_vsync)
        .Field("_frameCap", &OptionsScreen::_frameCap)
        .Field("_frameCapText", &OptionsScreen::_frameCapText)
        .Field("_shadows", &OptionsScreen::_shadows)
        .Field("_shadowsText", &OptionsScreen::_shadowsText)
        .Field("_antiAliasing", &OptionsScreen::_antiAliasing)
        .Field("_antiAliasingText", &OptionsScreen::_antiAliasingText)
        .Field("_graphicsQuality", &OptionsScreen::_graphicsQuality)
        .Field("_graphicsQualityText", &OptionsScreen::_graphicsQualityText)
        .Field("_renderScale", &OptionsScreen::_renderScale)
        .Field("_dynamicResolution", &OptionsScreen::_dynamicResolution)
        .Field("_dynamicResolutionText", &OptionsScreen::_dynamicResolutionText)
        .Field("_fieldOfView", &OptionsScreen::_fieldOfView)
        .Field("_masterVolume", &OptionsScreen::_masterVolume)
        .Field("_effectsVolume", &OptionsScreen::_effectsVolume)
        .Field("_uiVolume", &OptionsScreen::_uiVolume)
        .Field("_muteOnFocusLoss", &OptionsScreen::_muteOnFocusLoss)
        .Field("_keyGuide", &OptionsScreen::_keyGuide)
        .Field("_crosshairColour", &OptionsScreen::_crosshairColour)
        .Field("_crosshairColourText", &OptionsScreen::_crosshairColourText)
        .Field("_closeOnResume", &OptionsScreen::_closeOnResume)
        .Method("Open", &OptionsScreen::Open)
        .Method("Changed", &OptionsScreen::Changed)
        .Method("Back", &OptionsScreen::Back)
        .Method("Quit", &OptionsScreen::Quit);
}

void OptionsScreen::Open() {
    if (_hide) _hide->SetActive(false);
    if (_panel) _panel->SetActive(true);
    ShowOptions();
}

std::vector<Engine::Screen::Resolution> OptionsScreen::ResolutionChoices(Engine::Screen::Resolution current) {
    std::vector<Engine::Screen::Resolution> modes;
    for (const auto& mode : Engine::Screen::Resolutions()) {
        if (mode.width >= 640 && mode.height >= 360) modes.push_back(mode);
    }
    // The size in force is added even when the display does not list it or it is under the
    // minimum, so the list is never empty and ShowOptions always finds its size. Without any
    // display modes it is the single choice.
    if (std::find(modes.begin(), modes.end(), current) == modes.end()) {
        // Looks for the first mode that is larger by width, then by height, and inserts in front
        // of it; with none larger it goes at the end. 1600x900 lands between 1280x720 and
        // 1920x1080. This keeps the list ascending as long as the display's modes arrive
        // ascending.
        const auto at = std::find_if(modes.begin(), modes.end(), [&](const Engine::Screen::Resolution& m) {
            return m.width > current.width || (m.width == current.width && m.height > current.height);
        });
        modes.insert(at, current);
    }
    return modes;
}

void OptionsScreen::ShowOptions() {
    const GameOptions& o = OptionsStore::Current();
    _modes = ResolutionChoices({o.width, o.height});
    // The search cannot fail, because ResolutionChoices was given this same size, so the result is
    // a valid index.
    _shownMode = static_cast<int>(
        std::find(_modes.begin(), _modes.end(), Engine::Screen::Resolution{o.width, o.height}) -
        _modes.begin());
    // A colour off the palette gives -1 and is shown at position 0. Changed compares with this
    // remembered position, not with the colour, so the custom colour remains while the slider
    // stays there.
    _shownColour = std::max(0, PaletteIndex(o.crosshairColour));
    SetSlider(_lookSensitivity.Get(), o.lookSensitivity);
    SetSlider(_scopedLookSensitivity.Get(), o.scopedLookSensitivity);
    SetSlider(_padLookSensitivity.Get(), o.padLookSensitivity);
    // The option is a fraction and the slider shows percent: 0.15 is shown as 15.
    SetSlider(_padDeadZone.Get(), std::round(o.padDeadZone * 100.0f));
    SetSlider(_padResponseCurve.Get(), static_cast<float>(CurveIndex(o.padResponseCurve)));
    SetSlider(_carCameraSensitivity.Get(), o.carCameraSensitivity);
    SetToggle(_invertY.Get(), o.invertY);
    // Both toggles are ticked for the mode that is not the default: scope defaults to Hold and
    // crouch to Toggle, so a fresh install shows both off. Changed has to keep the same opposite
    // senses.
    SetToggle(_toggleScope.Get(), o.scopeMode == PressMode::Toggle);
    SetToggle(_holdCrouch.Get(), o.crouchMode == PressMode::Hold);
    if (Engine::Slider* resolution = _resolution.Get()) {
        resolution->SetMinValue(0.0f);
        // The range depends on the display's modes, so it is set at each opening, before the value
        // that has to lie within it. The list holds at least one entry, so size() - 1 does not
        // wrap.
        resolution->SetMaxValue(static_cast<float>(_modes.size() - 1));
        resolution->SetValueWithoutNotify(static_cast<float>(_shownMode));
    }
    SetToggle(_fullScreen.Get(), o.displayMode != DisplayMode::Window);
    SetToggle(_vsync.Get(), o.vsync);
    SetSlider(_frameCap.Get(), static_cast<float>(FrameCapIndex(o.frameCap)));
    SetSlider(_shadows.Get(), static_cast<float>(o.shadowQuality));
    SetSlider(_antiAliasing.Get(), static_cast<float>(o.antiAliasing));
    SetSlider(_graphicsQuality.Get(), static_cast<float>(o.graphicsQuality));
    SetSlider(_renderScale.Get(), static_cast<float>(o.renderScalePercent));
    SetSlider(_dynamicResolution.Get(), static_cast<float>(o.dynamicResolution));
    SetSlider(_fieldOfView.Get(), o.fieldOfView);
    SetSlider(_masterVolume.Get(), static_cast<float>(o.masterVolume));
    SetSlider(_effectsVolume.Get(), static_cast<float>(o.effectsVolume));
    SetSlider(_uiVolume.Get(), static_cast<float>(o.uiVolume));
    SetToggle(_muteOnFocusLoss.Get(), o.muteOnFocusLoss);
    SetToggle(_keyGuide.Get(), o.showKeyGuide);
    SetSlider(_crosshairColour.Get(), static_cast<float>(_shownColour));
    ShowChoiceNames();
}

void OptionsScreen::ShowChoiceNames() {
    // Reads the options and not the controls, so Changed must call this after it has written them.
    // That is how a value between two positions still gets its own text.
    const GameOptions& o = OptionsStore::Current();
    if (_frameCapText)
        _frameCapText->text = kFrameCapNames[static_cast<std::size_t>(FrameCapIndex(o.frameCap))];
    if (_shadowsText) _shadowsText->text = kShadowNames[static_cast<std::size_t>(o.shadowQuality)];
    if (_antiAliasingText) {
        // Multisampling multiplies a software renderer's work per pixel: say so where it is chosen.
        const auto* render = Engine::World::Current().GetService<Engine::RenderService>();
        const bool slow = o.antiAliasing != AntiAliasing::Off && render && render->IsSoftwareRenderer();
        _antiAliasingText->text =
            std::string(kAntiAliasingNames[static_cast<std::size_t>(o.antiAliasing)]) + (slow ? " (slow)" : "");
    }
    if (_padResponseCurveText) {
        _padResponseCurveText->text = kCurveNames[static_cast<std::size_t>(CurveIndex(o.padResponseCurve))];
    }
    if (_resolutionText) _resolutionText->text = std::to_string(o.width) + "x" + std::to_string(o.height);
    if (Engine::Text* text = _crosshairColourText.Get()) {
        const int index = PaletteIndex(o.crosshairColour);
        text->text = index < 0 ? "Custom" : kPalette[static_cast<std::size_t>(index)].name;
        // The label is drawn in the crosshair's colour, which lets the player see a custom colour
        // that has no name.
        text->color = ColourOf(o.crosshairColour);
    }
    if (_graphicsQualityText)
        _graphicsQualityText->text = kQualityNames[static_cast<std::size_t>(o.graphicsQuality)];
    if (_dynamicResolutionText)
        _dynamicResolutionText->text = kDynamicNames[static_cast<std::size_t>(o.dynamicResolution)];
}

void OptionsScreen::Changed() {
    // A reference into the store: each assignment below is in force at once for whoever reads the
    // options, while the file stays as it was until Save.
    GameOptions& o = OptionsStore::Current();
    TakeWhole(_lookSensitivity.Get(), o.lookSensitivity, 1, 20);
    TakeWhole(_scopedLookSensitivity.Get(), o.scopedLookSensitivity, 1, 20);
    TakeWhole(_padLookSensitivity.Get(), o.padLookSensitivity, 1, 20);
    // Like the sensitivities: a value from the file between the steps survives other changes.
    if (_padDeadZone) {
        const int percent = Whole(*_padDeadZone, 0, 50);
        // Compares in whole percent: 0.125 is shown as 13 and rounds to 13 here, so it stays 0.125
        // until the slider reads another number.
        if (percent != static_cast<int>(std::lround(o.padDeadZone * 100.0f)))
            o.padDeadZone = static_cast<float>(percent) / 100.0f;
    }
    if (_padResponseCurve) {
        const int step = Whole(*_padResponseCurve, 0, 4);
        if (step != CurveIndex(o.padResponseCurve))
            o.padResponseCurve = 1.0f + 0.5f * static_cast<float>(step);
    }
    TakeWhole(_carCameraSensitivity.Get(), o.carCameraSensitivity, 1, 20);
    if (_invertY) o.invertY = _invertY->IsOn();
    if (_toggleScope) o.scopeMode = _toggleScope->IsOn() ? PressMode::Toggle : PressMode::Hold;
    if (_holdCrouch) o.crouchMode = _holdCrouch->IsOn() ? PressMode::Hold : PressMode::Toggle;
    bool resized = false;
    // The list is empty until the panel has been opened once; without this test the upper bound
    // would be -1 and the index invalid.
    if (_resolution && !_modes.empty()) {
        const int mode = Whole(*_resolution, 0, static_cast<int>(_modes.size()) - 1);
        // Only a moved slider counts as a resize, which ApplyNow uses to decide whether to touch
        // the window.
        if (mode != _shownMode) {
            _shownMode = mode;
            o.width = _modes[static_cast<std::size_t>(mode)].width;
            o.height = _modes[static_cast<std::size_t>(mode)].height;
            resized = true;
        }
    }
    // Full screen from the screen means borderless over the desktop (the window's only kind).
    if (_fullScreen) o.displayMode = _fullScreen->IsOn() ? DisplayMode::Borderless : DisplayMode::Window;
    if (_vsync) o.vsync = _vsync->IsOn();
    if (_frameCap) o.frameCap = kFrameCaps[static_cast<std::size_t>(Whole(*_frameCap, 0, 4))];
    if (_shadows) o.shadowQuality = static_cast<ShadowQuality>(Whole(*_shadows, 0, 2));
    if (_antiAliasing) o.antiAliasing = static_cast<AntiAliasing>(Whole(*_antiAliasing, 0, 2));
    if (_graphicsQuality) o.graphicsQuality = static_cast<GraphicsQuality>(Whole(*_graphicsQuality, 0, 2));
    // 50 percent is also the floor of dynamic resolution set to On, so at that setting there is
    // nothing left for it to lower.
    if (_renderScale) o.renderScalePercent = Whole(*_renderScale, 50, 100);
    if (_dynamicResolution)
        o.dynamicResolution = static_cast<DynamicResolutionMode>(Whole(*_dynamicResolution, 0, 2));
    TakeWhole(_fieldOfView.Get(), o.fieldOfView, 50, 100);
    if (_masterVolume) o.masterVolume = Whole(*_masterVolume, 0, 100);
    if (_effectsVolume) o.effectsVolume = Whole(*_effectsVolume, 0, 100);
    if (_uiVolume) o.uiVolume = Whole(*_uiVolume, 0, 100);
    if (_muteOnFocusLoss) o.muteOnFocusLoss = _muteOnFocusLoss->IsOn();
    if (_keyGuide) o.showKeyGuide = _keyGuide->IsOn();
    if (_crosshairColour) {
        const int swatch = Whole(*_crosshairColour, 0, static_cast<int>(kPalette.size()) - 1);
        // Writes a palette colour only when the slider has left its last position, which keeps a
        // colour written by hand through changes of other controls.
        if (swatch != _shownColour) {
            _shownColour = swatch;
            o.crosshairColour = kPalette[static_cast<std::size_t>(swatch)].colour;
        }
    }
    ShowChoiceNames();
    ApplyNow(o, resized);
}

void OptionsScreen::Update() {
    // A time scale of zero is taken as the paused state. With `_closeOnResume` set, the panel must
    // therefore be opened while time is stopped, or the next Update closes it again.
    if (!_closeOnResume || !_panel || !_panel->ActiveSelf() || Engine::Time::TimeScale() == 0.0f) return;
    OptionsStore::Save();
    // Unlike Back, `_hide` is not shown again, since the game is running. The inactive panel also
    // ends the test above, so the file is written once and not every frame.
    _panel->SetActive(false);
}

void OptionsScreen::Back() {
    OptionsStore::Save();  // a failed write has said so; the options stay in force for this run
    if (_panel) _panel->SetActive(false);
    if (_hide) _hide->SetActive(true);
}

void OptionsScreen::Quit() {
    // The settings file goes first because its failure cancels the quit: the game runs on, the
    // panel stays open and the options file is not written yet. The result of the options write
    // does not hold up the quit.
    if (!SaveLoad::SavePlayerPreferences()) return;
    OptionsStore::Save();
    Engine::Application::Quit();
}

}  // namespace Harnvik
