/*
 * Switches groups of touch-control nodes on and off as the game changes state. Start registers the
 * component with the game manager, then looks up the touch controller and the player once by tag.
 * The three notifications work from those two references, and each does nothing when no controller
 * was found.
 */
#include "game/input/MobileInputControllerGN.h"

#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/input/MobileInputController.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Harnvik {
namespace {
void SetAllActive(const std::vector<Engine::Ref<Engine::Node>>& nodes, bool active) {
    for (const auto& node : nodes)
        if (node) node->SetActive(active);
}
}  // namespace

void MobileInputControllerGN::Reflect(Engine::TypeBuilder<MobileInputControllerGN>& t) { (void)t; }

void MobileInputControllerGN::Start() {
    Engine::World& world = Engine::World::Current();
    Engine::Node* gm = world.FindWithTag(Tags::GameManager);
    GameManager* manager = gm ? gm->GetComponent<GameManager>() : nullptr;
    // Without a manager there are no notifications to receive, so the lookups below are skipped
    // and both references stay empty.
    if (!manager) {
        Engine::Log::Error("MobileInputControllerGN: has not found GameManager in the game.");
        return;
    }
    manager->AddGameNotifier(this);
    if (Engine::Node* input = world.FindWithTag(Tags::InputController))
        _inputController = input->GetComponent<MobileInputController>();
    if (Engine::Node* player = world.FindWithTag(Tags::Player))
        _playerBehaviour = player->GetComponent<PlayerBehaviour>();
}

void MobileInputControllerGN::GameStopped() {
    if (_inputController) _inputController->InvisibleAllUI();
}

void MobileInputControllerGN::GameEnded() {
    if (_inputController) _inputController->InvisibleAllUI();
}

void MobileInputControllerGN::GameResumed() {
    MobileInputController* controller = _inputController.Get();
    if (!controller) return;
    SetAllActive(controller->IndependentGameObjects(), true);
    // A missing player counts as on foot, so the on-foot controls still appear.
    const bool driving = _playerBehaviour && _playerBehaviour->IsDrivingCar();
    // The two groups get opposite values of one flag, so a resume that follows a change of state
    // also hides the group that no longer fits.
    SetAllActive(controller->PlayerInCarObjects(), driving);
    SetAllActive(controller->PlayerOutCarObjects(), !driving);
    if (!driving) controller->ShowScopeButton();
}

}  // namespace Harnvik
