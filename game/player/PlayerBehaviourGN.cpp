/*
 * Start ties the player to the game flow: it registers with the game manager, finds the player by
 * tag, then applies the stored weapon index. After that, the stop and resume callbacks act on the
 * player, while Update polls it and passes a death on to the manager. Without a manager Start
 * returns early, so no player reference is held and no weapon is applied.
 */
#include "game/player/PlayerBehaviourGN.h"

#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerBehaviour.h"
#include "game/weapons/PlayerWeapon.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/PlayerPrefs.h"

namespace Harnvik {

void PlayerBehaviourGN::Reflect(Engine::TypeBuilder<PlayerBehaviourGN>& t) {
    t.Field("_useSavedData", &PlayerBehaviourGN::_useSavedData)
        .Field("_disappearingUI", &PlayerBehaviourGN::_disappearingUI)
        .State("_isGameManagerFound", &PlayerBehaviourGN::_isGameManagerFound);
}

void PlayerBehaviourGN::Start() {
    Engine::World& world = Engine::World::Current();
    Engine::Node* gm = world.FindWithTag(Tags::GameManager);
    GameManager* manager = gm ? gm->GetComponent<GameManager>() : nullptr;
    if (!manager) {
        Engine::Log::Error("PlayerBehaviourGN: has not found GameManager in the game.");
        _isGameManagerFound = false;
        return;
    }
    manager->AddGameNotifier(this);
    _gameManager = manager;
    if (Engine::Node* player = world.FindWithTag(Tags::Player))
        _playerBehaviour = player->GetComponent<PlayerBehaviour>();
    ApplySavedWeapon();
}

void PlayerBehaviourGN::ApplySavedWeapon() {
    PlayerBehaviour* player = _playerBehaviour.Get();
    if (!_useSavedData || !player) return;
    const int index = Engine::PlayerPrefs::GetInt("WeaponIndex", -1);
    // -1 is also the default for a missing key, so an unsaved choice leaves the scene's gun
    // without an error line.
    if (index == -1) return;
    const auto& weapons = player->WeaponSettings().AllWeapons();
    // A stored index outside the weapon list (a menu of another version) keeps the scene's gun.
    if (index < 0 || index >= static_cast<int>(weapons.size()) || !weapons[static_cast<std::size_t>(index)]) {
        Engine::Log::Error("PlayerBehaviourGN: saved WeaponIndex " + std::to_string(index) +
                           " is not in the player's weapon list; keeping the scene's weapon.");
        return;
    }
    // Hiding the old gun comes first: if the saved gun is already in hand, the reverse order would
    // leave it inactive.
    if (PlayerWeapon* current = player->CurrentWeaponBehaviour()) current->GetNode().SetActive(false);
    Engine::Node* chosen = weapons[static_cast<std::size_t>(index)].Get();
    chosen->SetActive(true);
    player->SetCurrentWeaponBehaviour(chosen->GetComponent<PlayerWeapon>());
    player->SetCurrentWeaponOfSettings(chosen);
    player->SetCurrentWeaponIndex(index);
    player->UpdateBulletsCountText();
}

void PlayerBehaviourGN::Update() {
    // Nothing latches here, so EndGame must tolerate repeated calls.
    if (_isGameManagerFound && _playerBehaviour && !_playerBehaviour->IsAlive() && _gameManager)
        _gameManager->EndGame();
}

void PlayerBehaviourGN::GameStopped() {
    for (auto& node : _disappearingUI)
        if (node) node->SetActive(false);
    if (_playerBehaviour) _playerBehaviour->SetIsGameStopped(true);
}

// Earlier visibility is not remembered: a listed node that was inactive before the pause becomes
// active too.
void PlayerBehaviourGN::GameResumed() {
    for (auto& node : _disappearingUI)
        if (node) node->SetActive(true);
    if (_playerBehaviour) _playerBehaviour->SetIsGameStopped(false);
}

}  // namespace Harnvik
