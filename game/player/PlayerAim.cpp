/*
 * Picks which crosshair image is enabled on each frame. Start finds the player and the input by
 * tag and logs an error for either one missing; Update then returns early without them. Otherwise
 * the player's state decides first whether to hide both images, and only then does the tag of the
 * targeted object choose between them.
 */
#include "game/player/PlayerAim.h"

#include <string>

#include "game/common/Tags.h"
#include "game/input/InputController.h"
#include "game/player/PlayerBehaviour.h"
#include "game/weapons/PlayerWeapon.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"

namespace Harnvik {

void PlayerAim::Reflect(Engine::TypeBuilder<PlayerAim>& t) {
    t.Field("_peacefulAim", &PlayerAim::_peacefulAim)
        .Field("_enemyAim", &PlayerAim::_enemyAim)
        .Field("_showAimWhileRunning", &PlayerAim::_showAimWhileRunning);
}

void PlayerAim::Start() {
    Engine::World& world = Engine::World::Current();
    if (Engine::Node* player = world.FindWithTag(Tags::Player))
        _playerBehaviour = player->GetComponent<PlayerBehaviour>();
    if (Engine::Node* input = world.FindWithTag(Tags::InputController))
        _inputController = input->GetComponent<InputController>();
    if (!_playerBehaviour) Engine::Log::Error("PlayerAim: no PlayerBehaviour found in the game.");
    if (!_inputController) Engine::Log::Error("PlayerAim: no InputController found in the game.");
}

void PlayerAim::Update() {
    const PlayerBehaviour* player = _playerBehaviour.Get();
    const InputController* input = _inputController.Get();
    if (!player || !input || !player->IsAlive()) return;
    const PlayerWeapon* weapon = player->CurrentWeaponBehaviour();
    // With no current weapon the scope cannot hide the crosshair.
    const bool hiddenByScope = player->IsScoping() && weapon && weapon->ScopeSettings().HideAim();
    if ((!_showAimWhileRunning && player->IsRunning()) || player->IsThrowingGrenade() ||
        player->IsDrivingCar() || hiddenByScope) {
        // Hiding is tested first, so an enemy under the crosshair does not bring an image back.
        Show(false, false);
    } else if (input->HitObjectTag().find("Enemy") != std::string::npos) {
        Show(false, true);
    } else {
        Show(true, false);
    }
}

// Both images are set together, so a change of state leaves no stale one enabled.
void PlayerAim::Show(bool peaceful, bool enemy) {
    if (Engine::Image* image = _peacefulAim.Get()) image->SetEnabled(peaceful);
    if (Engine::Image* image = _enemyAim.Get()) image->SetEnabled(enemy);
}

}  // namespace Harnvik
