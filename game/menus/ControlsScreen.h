#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Node;
class Text;
}  // namespace Engine

namespace Harnvik {

/// The controls screen: every action with its two bindings (BindingsStore). It sits on an
/// active node; `_panel` opens over `_hide` (the options panel). A click on a binding waits for
/// the next key, mouse button or pad button and binds it (Esc cancels, Delete clears the slot);
/// while it waits `_capture` covers the screen so that the click that binds presses nothing
/// else. A binding another action also has is drawn in red and `_message` names the other
/// action. Back (or the game resuming under it, with `_closeOnResume`) writes the bindings file.
class ControlsScreen : public Engine::Component {
public:
    Engine::Ref<Engine::Node> _panel;
    Engine::Ref<Engine::Node> _hide;
    /// Two per action in the actions' order (first and second binding); each has a Button and a
    /// Text below it.
    std::vector<Engine::Ref<Engine::Node>> _bindingButtons;
    Engine::Ref<Engine::Text> _message;
    Engine::Ref<Engine::Node> _capture;
    Engine::Ref<Engine::Text> _prompt;
    bool _closeOnResume = false;

    static void Reflect(Engine::TypeBuilder<ControlsScreen>& t);

    /// Shows the panel with the bindings in force, hides the panel it came from.
    void Open();
    /// Writes the bindings file, hides the panel and shows the one it came from.
    void Back();
    /// Every action back to its default keys (written at Back).
    void ResetToDefaults();
    /// Waits for the next input for button `index` (action index * 2 + slot), as its click does.
    void BeginCapture(int index);
    /// The button index waiting for its input, or -1.
    int CapturingIndex() const { return _capturing; }

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Refresh();
    void EndCapture();
    bool TakeCapturedInput();

    int _capturing = -1;
    std::int64_t _captureFrame = 0;
};

}  // namespace Harnvik
