#pragma once

#include "game/input/InputController.h"
#include "platform/input/Input.h"

namespace Engine {
class Text;
}

namespace Harnvik {

class PlayerBehaviour;

/// Keyboard, mouse and game pad for the input contract. Keys, mouse buttons and pad buttons go
/// through the player's bindings (BindingsStore; the movement bindings also drive the
/// "Horizontal" and "Vertical" axes). Locks the cursor while playing, turns the pause binding
/// into StopResume (watched even while sampling is off), and logs a key guide at start naming
/// the bound keys by the keyboard's labels. The pad's left stick moves through the
/// movement axes; its right stick looks at kPadLookDegreesPerSecond times the pad look
/// sensitivity at full deflection.
class DesktopInputController : public InputController {
public:
    float _mouseSensitivity = 4.0f;
    bool _showInputInformation = true;
    Engine::Ref<Engine::Text> _availableCarText;

    /// Degrees per second of look at full right-stick deflection, per unit of pad sensitivity.
    static constexpr float kPadLookDegreesPerSecond = 40.0f;

    static void Reflect(Engine::TypeBuilder<DesktopInputController>& t);

    /// Sampling on or off (the adapter switches it on pause, resume and end).
    void SetCanUpdateVariables(bool on) { canUpdateVariables = on; }
    bool CanUpdateVariables() const { return canUpdateVariables; }

    void ShowAvailableCarUI() override;
    void StopResume() override;
    void PlayerGetInCar() override;
    void PlayerGetOutCar() override {}

protected:
    void Initialize() override;
    void UpdateVariables() override;

private:
    void ApplyActionRule(bool driving);
    void ApplyHoldRule();
    void ApplyPadLook(float relativeSensitivity);
    void ApplyPadButtons();

    Engine::Ref<PlayerBehaviour> _playerBehaviour;
    bool canUpdateVariables = true;
    bool _crouchHeld = false;  // the crouch binding went down as a crouch and has not come up yet
};

}  // namespace Harnvik
