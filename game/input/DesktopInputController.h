#pragma once

#include <string>

#include "game/input/InputController.h"
#include "game/input/KeyBindings.h"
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
    /// The on-screen help line. Kept as the scene wrote it while the bindings are the defaults;
    /// otherwise rewritten from the bound keys, checked every frame so a rebinding made from the
    /// pause panel shows at once.
    Engine::Ref<Engine::Text> _helpText;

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
    void RefreshHelpText();

    Engine::Ref<PlayerBehaviour> _playerBehaviour;
    bool canUpdateVariables = true;
    std::string _sceneHelpText;     // the help line as the scene wrote it, for the default bindings
    KeyBindings _helpTextBindings;  // the bindings the help line shows
    bool _helpTextRead = false;
    bool _crouchHeld = false;  // the crouch binding went down as a crouch and has not come up yet
};

}  // namespace Harnvik
