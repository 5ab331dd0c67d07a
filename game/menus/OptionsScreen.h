#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/render/Screen.h"

namespace Engine {
class Node;
class Slider;
class Text;
class Toggle;
}  // namespace Engine

namespace Harnvik {

/// The options screen of the main menu and the pause panel. It sits on an active node; `_panel`
/// (its controls) opens over `_hide` (the screen it was opened from). The controls change the
/// options in memory and take effect at once where the engine allows (look, render scale,
/// shadows on/off, volumes, vsync, full screen, resolution, crosshair); the shadow map's detail
/// and anti-aliasing at the next start. Back writes the options file. Quit writes the settings
/// file and the options file, then quits. A value the controls cannot show (a sensitivity of 2.5,
/// a colour off the palette, written in the file by hand) stays until its own control moves.
class OptionsScreen : public Engine::Component {
public:
    Engine::Ref<Engine::Node> _panel;
    Engine::Ref<Engine::Node> _hide;
    Engine::Ref<Engine::Slider> _lookSensitivity;        ///< 1 to 20
    Engine::Ref<Engine::Slider> _scopedLookSensitivity;  ///< 1 to 20
    Engine::Ref<Engine::Slider> _padLookSensitivity;     ///< 1 to 20
    Engine::Ref<Engine::Slider> _padDeadZone;            ///< 0 to 50 percent
    Engine::Ref<Engine::Slider> _padResponseCurve;       ///< 0..4: exponent 1, 1.5, 2, 2.5, 3
    Engine::Ref<Engine::Text> _padResponseCurveText;
    Engine::Ref<Engine::Slider> _carCameraSensitivity;  ///< 1 to 20
    Engine::Ref<Engine::Toggle> _invertY;
    Engine::Ref<Engine::Toggle> _toggleScope;
    Engine::Ref<Engine::Toggle> _holdCrouch;
    Engine::Ref<Engine::Slider> _resolution;  ///< an index into the display's modes
    Engine::Ref<Engine::Text> _resolutionText;
    Engine::Ref<Engine::Toggle> _fullScreen;
    Engine::Ref<Engine::Toggle> _vsync;
    Engine::Ref<Engine::Slider> _frameCap;  ///< 0..4: off, 30, 60, 120, 144
    Engine::Ref<Engine::Text> _frameCapText;
    Engine::Ref<Engine::Slider> _shadows;  ///< 0..2: off, low, high
    Engine::Ref<Engine::Text> _shadowsText;
    Engine::Ref<Engine::Slider> _graphicsQuality;  ///< 0..2: low, medium, high
    Engine::Ref<Engine::Text> _graphicsQualityText;
    Engine::Ref<Engine::Slider> _antiAliasing;  ///< 0..2: off, 2x, 4x
    Engine::Ref<Engine::Text> _antiAliasingText;
    Engine::Ref<Engine::Slider> _renderScale;  ///< 50 to 100
    Engine::Ref<Engine::Slider> _dynamicResolution;  ///< off, on, auto
    Engine::Ref<Engine::Text> _dynamicResolutionText;
    Engine::Ref<Engine::Slider> _fieldOfView;    ///< 50 to 100
    Engine::Ref<Engine::Slider> _masterVolume;   ///< 0 to 100
    Engine::Ref<Engine::Slider> _effectsVolume;  ///< 0 to 100
    Engine::Ref<Engine::Slider> _uiVolume;       ///< 0 to 100
    Engine::Ref<Engine::Toggle> _muteOnFocusLoss;
    Engine::Ref<Engine::Toggle> _keyGuide;
    Engine::Ref<Engine::Slider> _crosshairColour;  ///< an index into the palette
    Engine::Ref<Engine::Text> _crosshairColourText;
    /// Opened from the pause panel: when the game resumes (pause key) the panel closes and the
    /// options are written, so the game does not run under it.
    bool _closeOnResume = false;

    static void Reflect(Engine::TypeBuilder<OptionsScreen>& t);

    /// The sizes the resolution control offers: the display's modes of at least 640x360 (or
    /// none headless), with `current` among them, smallest first.
    static std::vector<Engine::Screen::Resolution> ResolutionChoices(Engine::Screen::Resolution current);

    /// Shows the panel with the options in force, hides the screen it came from.
    void Open();
    /// Any control changed: the options take every control's value and are applied.
    void Changed();
    /// Writes the options file, hides the panel and shows the screen it came from.
    void Back();
    /// Writes the settings and options files, then quits (a failed settings write stops it).
    void Quit();

protected:
    void Update() override;

private:
    void ShowOptions();
    void ShowChoiceNames();

    std::vector<Engine::Screen::Resolution> _modes;
    // What the choice controls showed last, so that an untouched control leaves its option alone.
    int _shownMode = 0;
    int _shownColour = 0;
};

}  // namespace Harnvik
