#pragma once

namespace Harnvik {

/// The player's settings: auto-shoot and the two touch-pad sensitivities. A plain record that
/// SaveLoad writes to and reads from the settings file.
class PlayerPreferences {
public:
    /// The settings of a fresh install.
    PlayerPreferences() = default;

    bool IsAutoShoot() const { return _isAutoShoot; }
    void SetIsAutoShoot(bool value) { _isAutoShoot = value; }
    float TouchpadSensitivity() const { return _touchpadSensitivity; }
    void SetTouchpadSensitivity(float value) { _touchpadSensitivity = value; }
    float TouchpadAimingSensitivity() const { return _touchpadAimingSensitivity; }
    void SetTouchpadAimingSensitivity(float value) { _touchpadAimingSensitivity = value; }

private:
    bool _isAutoShoot = false;
    float _touchpadSensitivity = 30.0f;
    float _touchpadAimingSensitivity = 14.0f;
};

}  // namespace Harnvik
