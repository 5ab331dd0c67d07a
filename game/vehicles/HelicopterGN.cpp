/*
 * Ties a motor sound to the game's stop and resume notices. Start must find the GameManager by tag
 * and register there; if it finds none, it logs an error and leaves this object unregistered. A
 * missing sound makes the notices do nothing.
 */
#include "game/vehicles/HelicopterGN.h"

#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Harnvik {

void HelicopterGN::Reflect(Engine::TypeBuilder<HelicopterGN>& t) {
    t.Field("_motorSound", &HelicopterGN::_motorSound);
}

void HelicopterGN::Start() {
    Engine::Node* gm = Engine::World::Current().FindWithTag(Tags::GameManager);
    GameManager* manager = gm ? gm->GetComponent<GameManager>() : nullptr;
    if (!manager) {
        Engine::Log::Error("HelicopterGN: has not found GameManager in the game.");
        return;
    }
    manager->AddGameNotifier(this);
}

void HelicopterGN::GameStopped() {
    if (Engine::AudioSource* motor = _motorSound.Get()) motor->Stop();
}

void HelicopterGN::GameResumed() {
    if (Engine::AudioSource* motor = _motorSound.Get()) motor->Play();
}

// Nothing is stopped here, so a playing motor stays audible.
void HelicopterGN::GameEnded() {}

}  // namespace Harnvik
