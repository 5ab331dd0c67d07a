/*
 * Turns game-flow notifications into the desktop controller's sampling switch. Start registers
 * this component with the GameManager and looks the controller up by tag. The notifications then
 * act through that reference and skip the controller when none was found.
 */
#include "game/input/DesktopInputControllerGN.h"

#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/input/DesktopInputController.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Cursor.h"

namespace Harnvik {

void DesktopInputControllerGN::Reflect(Engine::TypeBuilder<DesktopInputControllerGN>& t) { (void)t; }

void DesktopInputControllerGN::Start() {
    Engine::World& world = Engine::World::Current();
    Engine::Node* gm = world.FindWithTag(Tags::GameManager);
    GameManager* manager = gm ? gm->GetComponent<GameManager>() : nullptr;
    if (!manager) {
        Engine::Log::Error("DesktopInputControllerGN: has not found GameManager in the game.");
        return;
    }
    // Registered before the controller is looked up, so GameEnded still frees the cursor when
    // there is no controller.
    manager->AddGameNotifier(this);
    if (Engine::Node* input = world.FindWithTag(Tags::InputController))
        _inputController = input->GetComponent<DesktopInputController>();
}

void DesktopInputControllerGN::GameStopped() {
    if (_inputController) _inputController->SetCanUpdateVariables(false);
}

void DesktopInputControllerGN::GameResumed() {
    if (_inputController) _inputController->SetCanUpdateVariables(true);
}

void DesktopInputControllerGN::GameEnded() {
    Engine::Cursor::SetLockState(Engine::CursorLockMode::None);
    Engine::Cursor::SetVisible(true);
    // The car hint is hidden here too, since sampling stops with the next statement.
    if (_inputController) {
        _inputController->DisappearAvailableCarUI();
        _inputController->SetCanUpdateVariables(false);
    }
}

}  // namespace Harnvik
