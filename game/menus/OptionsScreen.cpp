#include "game/menus/OptionsScreen.h"

#include <algorithm>
#include <array>
#include <cmath>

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
constexpr std::array<int, 5> kFrameCaps = {0, 30, 60, 120, 144};
constexpr std::array<const char*, 5> kFrameCapNames = {"Off", "30", "60", "120", "144"};
constexpr std::array<const char*, 3> kShadowNames = {"Off", "Low", "High"};

void SetSlider(Engine::Slider* slider, float value) {
    if (slider) slider->SetValueWithoutNotify(value);
}
void SetToggle(Engine::Toggle* toggle, bool on) {
    if (toggle) toggle->SetIsOnWithoutNotify(on);
}
int FrameCapIndex(int cap) {
    const auto it = std::find(kFrameCaps.begin(), kFrameCaps.end(), cap);
    return it == kFrameCaps.end() ? 2 : static_cast<int>(it - kFrameCaps.begin());
}
int Whole(const Engine::Slider& slider, int lo, int hi) {
    return std::clamp(static_cast<int>(std::lround(slider.Value())), lo, hi);
}

// What can change while the game runs: the renderer's shadows and scale, the volume, the window.
void ApplyNow(const GameOptions& o) {
    Engine::World& world = Engine::World::Current();
    if (auto* render = world.GetService<Engine::RenderService>()) {
        auto& settings = render->GetSettings();
        settings.shadows = o.shadowQuality != ShadowQuality::Off;
        settings.shadowDistance = o.shadowQuality == ShadowQuality::Low ? 35.0f : 60.0f;
        settings.renderScale = static_cast<float>(o.renderScalePercent) / 100.0f;
    }
    Engine::AudioListener::SetVolume(static_cast<float>(o.masterVolume) / 100.0f);
    if (auto* windows = world.GetService<Engine::WindowService>()) {
        if (Engine::Window* window = windows->GetWindow()) window->SetVSync(o.vsync);
    }
    const bool full = o.displayMode != DisplayMode::Window;
    if (Engine::Screen::FullScreen() != full) Engine::Screen::SetFullScreen(full);
}
}  // namespace

void OptionsScreen::Reflect(Engine::TypeBuilder<OptionsScreen>& t) {
    t.Field("_panel", &OptionsScreen::_panel)
        .Field("_hide", &OptionsScreen::_hide)
        .Field("_lookSensitivity", &OptionsScreen::_lookSensitivity)
        .Field("_scopedLookSensitivity", &OptionsScreen::_scopedLookSensitivity)
        .Field("_invertY", &OptionsScreen::_invertY)
        .Field("_toggleScope", &OptionsScreen::_toggleScope)
        .Field("_holdCrouch", &OptionsScreen::_holdCrouch)
        .Field("_fullScreen", &OptionsScreen::_fullScreen)
        .Field("_vsync", &OptionsScreen::_vsync)
        .Field("_frameCap", &OptionsScreen::_frameCap)
        .Field("_frameCapText", &OptionsScreen::_frameCapText)
        .Field("_shadows", &OptionsScreen::_shadows)
        .Field("_shadowsText", &OptionsScreen::_shadowsText)
        .Field("_renderScale", &OptionsScreen::_renderScale)
        .Field("_fieldOfView", &OptionsScreen::_fieldOfView)
        .Field("_masterVolume", &OptionsScreen::_masterVolume)
        .Field("_keyGuide", &OptionsScreen::_keyGuide)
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

void OptionsScreen::ShowOptions() {
    const GameOptions& o = OptionsStore::Current();
    SetSlider(_lookSensitivity.Get(), o.lookSensitivity);
    SetSlider(_scopedLookSensitivity.Get(), o.scopedLookSensitivity);
    SetToggle(_invertY.Get(), o.invertY);
    SetToggle(_toggleScope.Get(), o.scopeMode == PressMode::Toggle);
    SetToggle(_holdCrouch.Get(), o.crouchMode == PressMode::Hold);
    SetToggle(_fullScreen.Get(), o.displayMode != DisplayMode::Window);
    SetToggle(_vsync.Get(), o.vsync);
    SetSlider(_frameCap.Get(), static_cast<float>(FrameCapIndex(o.frameCap)));
    SetSlider(_shadows.Get(), static_cast<float>(o.shadowQuality));
    SetSlider(_renderScale.Get(), static_cast<float>(o.renderScalePercent));
    SetSlider(_fieldOfView.Get(), o.fieldOfView);
    SetSlider(_masterVolume.Get(), static_cast<float>(o.masterVolume));
    SetToggle(_keyGuide.Get(), o.showKeyGuide);
    ShowChoiceNames();
}

void OptionsScreen::ShowChoiceNames() {
    const GameOptions& o = OptionsStore::Current();
    if (_frameCapText)
        _frameCapText->text = kFrameCapNames[static_cast<std::size_t>(FrameCapIndex(o.frameCap))];
    if (_shadowsText) _shadowsText->text = kShadowNames[static_cast<std::size_t>(o.shadowQuality)];
}

void OptionsScreen::Changed() {
    GameOptions& o = OptionsStore::Current();
    if (_lookSensitivity) o.lookSensitivity = static_cast<float>(Whole(*_lookSensitivity, 1, 20));
    if (_scopedLookSensitivity)
        o.scopedLookSensitivity = static_cast<float>(Whole(*_scopedLookSensitivity, 1, 20));
    if (_invertY) o.invertY = _invertY->IsOn();
    if (_toggleScope) o.scopeMode = _toggleScope->IsOn() ? PressMode::Toggle : PressMode::Hold;
    if (_holdCrouch) o.crouchMode = _holdCrouch->IsOn() ? PressMode::Hold : PressMode::Toggle;
    // Full screen from the screen means borderless over the desktop (the window's only kind).
    if (_fullScreen) o.displayMode = _fullScreen->IsOn() ? DisplayMode::Borderless : DisplayMode::Window;
    if (_vsync) o.vsync = _vsync->IsOn();
    if (_frameCap) o.frameCap = kFrameCaps[static_cast<std::size_t>(Whole(*_frameCap, 0, 4))];
    if (_shadows) o.shadowQuality = static_cast<ShadowQuality>(Whole(*_shadows, 0, 2));
    if (_renderScale) o.renderScalePercent = Whole(*_renderScale, 50, 100);
    if (_fieldOfView) o.fieldOfView = static_cast<float>(Whole(*_fieldOfView, 50, 100));
    if (_masterVolume) o.masterVolume = Whole(*_masterVolume, 0, 100);
    if (_keyGuide) o.showKeyGuide = _keyGuide->IsOn();
    ShowChoiceNames();
    ApplyNow(o);
}

void OptionsScreen::Update() {
    if (!_closeOnResume || !_panel || !_panel->ActiveSelf() || Engine::Time::TimeScale() == 0.0f) return;
    OptionsStore::Save();
    _panel->SetActive(false);
}

void OptionsScreen::Back() {
    OptionsStore::Save();  // a failed write has said so; the options stay in force for this run
    if (_panel) _panel->SetActive(false);
    if (_hide) _hide->SetActive(true);
}

void OptionsScreen::Quit() {
    if (!SaveLoad::SavePlayerPreferences()) return;
    OptionsStore::Save();
    Engine::Application::Quit();
}

}  // namespace Harnvik
