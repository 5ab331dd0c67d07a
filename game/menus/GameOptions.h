#pragma once

#include <string>

namespace Harnvik {

/// How a held action works: while the key is down, or one press on and the next off.
enum class PressMode { Hold, Toggle };
/// The game window: a window, a borderless window over the desktop, or full screen.
enum class DisplayMode { Window, Borderless, FullScreen };
/// Shadow map quality; Off draws no shadows at all.
enum class ShadowQuality { Off, Low, High };
/// Edge smoothing of the 3D view: none, or multisampling with 2 or 4 samples a pixel.
enum class AntiAliasing { Off, Msaa2, Msaa4 };
/// What the renderer spends per pixel (shadow filtering, texture detail with distance, clouds).
enum class GraphicsQuality { Low, Medium, High };
/// Dynamic resolution: off, on, or Auto: on where frames are drawn in software (a software
/// renderer cannot hold the frame rate at full scale), off on a graphics card.
enum class DynamicResolutionMode { Off, On, Auto };

/// Whether the renderer lowers its scale while frames are slow, for the mode and the renderer.
inline bool DynamicResolutionOn(DynamicResolutionMode mode, bool softwareRenderer) {
    return mode == DynamicResolutionMode::On || (mode == DynamicResolutionMode::Auto && softwareRenderer);
}
/// The lowest render scale dynamic resolution may use: Auto keeps the picture sharper than a
/// player's own On does.
inline float DynamicResolutionFloor(DynamicResolutionMode mode, float renderScale) {
    return mode == DynamicResolutionMode::Auto ? (renderScale < 0.7f ? renderScale : 0.7f)
                                               : (renderScale < 0.5f ? renderScale : 0.5f);
}

/// The player's options of the desktop game. A plain record: the defaults are today's fixed
/// behaviour, so a fresh install plays as before. Ranges are those OptionsStore accepts.
struct GameOptions {
    // Controls. Look sensitivities multiply the mouse (or pad) axes, 0.1 to 20.
    float lookSensitivity = 4.0f;
    float scopedLookSensitivity = 4.0f;
    float padLookSensitivity = 4.0f;
    float padDeadZone = 0.15f;      ///< of full stick deflection, 0 to 0.5, both sticks
    float padResponseCurve = 2.0f;  ///< look stick exponent, 1 (linear) to 3 (finest near the centre)
    float carCameraSensitivity = 4.0f;
    bool invertY = false;
    PressMode scopeMode = PressMode::Hold;
    PressMode crouchMode = PressMode::Toggle;

    // Graphics.
    int width = 1280;  ///< 640x360 to 16384x16384
    int height = 720;
    DisplayMode displayMode = DisplayMode::Window;
    bool vsync = true;
    int frameCap = 60;  ///< frames per second: 0 (off), 30, 60, 120 or 144
    ShadowQuality shadowQuality = ShadowQuality::High;
    GraphicsQuality graphicsQuality = GraphicsQuality::Medium;
    int renderScalePercent = 100;  ///< 50 to 100
    /// Lowers the render scale while frames are slow (never below 50%, 70% with Auto), back up
    /// when they are not. Stored as true/false, or "auto".
    DynamicResolutionMode dynamicResolution = DynamicResolutionMode::Auto;
    AntiAliasing antiAliasing = AntiAliasing::Off;  ///< takes effect at the next start
    float fieldOfView = 60.0f;                      ///< degrees, 50 to 100

    // Audio, 0 to 100 percent.
    int masterVolume = 100;
    int effectsVolume = 100;
    int uiVolume = 100;
    bool muteOnFocusLoss = true;

    // Game.
    bool showKeyGuide = true;
    std::string crosshairColour = "#FFFFFF";  ///< "#RRGGBB"

    bool operator==(const GameOptions&) const = default;
};

}  // namespace Harnvik
