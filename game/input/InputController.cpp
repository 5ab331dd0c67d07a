/*
 * Holds what concrete input controllers share: finding the game manager, aiming, and the reload
 * and car hints. Start looks up the manager before it calls Initialize, and Update hands each
 * frame to the virtual UpdateVariables. The reload hint ends by its timer or by a reload press,
 * whichever comes first.
 */
#include "game/input/InputController.h"

#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace Harnvik {

void InputController::Reflect(Engine::TypeBuilder<InputController>& t) { ReflectContract(t); }

void InputController::Start() {
    _gameManagerObj = Engine::World::Current().FindWithTag(Tags::GameManager);
    if (_gameManagerObj) _gameManager = _gameManagerObj->GetComponent<GameManager>();
    Initialize();
}

void InputController::Update() { UpdateVariables(); }

void InputController::UpdateVariables() {
    Engine::Camera* camera = Engine::Camera::Main();
    // Without a main camera the aim values stay as the last cast left them.
    if (!camera) return;
    // The screen centre in whole pixels: an odd width of 1081 aims through column 540.
    const Engine::Vector3 centre{static_cast<float>(Engine::Screen::Width() / 2),
                                 static_cast<float>(Engine::Screen::Height() / 2), 0.0f};
    Engine::RaycastHit hit;
    if (Engine::Physics::Raycast(camera->ScreenPointToRay(centre), hit, Engine::Mathf::Infinity,
                                 _shootingLayers.value)) {
        _fireShootAt = hit.point;
        _hitObject = hit.GetNode();
        _hitObjectTag = hit.GetNode() ? hit.GetNode()->Tag() : std::string();
    } else {
        _fireShootAt = Engine::Vector3::Zero();
        // _hitObject is not cleared here, so a non-null object alone does not prove a hit this
        // frame.
        _hitObjectTag.clear();
    }
}

bool InputController::ReloadPressed() {
    if (!TakeFlag(_isReloadPressed)) return false;
    if (isUsedReloadUI) {
        // The pending timer must go too, or it could cut a later hint short: shown at 0 s for 2 s,
        // reloaded at 0.5 s and shown again at 1 s, the hint would vanish at 2 s instead of 3 s.
        CancelInvoke("DisableReloadUI");
        DisableReloadUI();
    }
    return true;
}

void InputController::ShowReloadUI() {
    if (_reloadUI) _reloadUI->SetActive(true);
    isUsedReloadUI = true;
    Invoke("DisableReloadUI", _shownReloadUITime);
}

void InputController::DisableReloadUI() {
    isUsedReloadUI = false;
    if (_reloadUI) _reloadUI->SetActive(false);
}

void InputController::ShowAvailableCarUI() {
    if (_availableCarUI) _availableCarUI->SetActive(true);
}

void InputController::DisappearAvailableCarUI() {
    if (_availableCarUI) _availableCarUI->SetActive(false);
}

}  // namespace Harnvik
