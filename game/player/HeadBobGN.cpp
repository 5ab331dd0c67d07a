/*
 * Passes the game's stop, resume and end notifications on to the HeadBob beside it as a pause
 * flag. Start registers with the GameManager found by tag; without one it logs an error and leaves
 * _headBob unset.
 */
#include "game/player/HeadBobGN.h"

#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/player/HeadBob.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Harnvik {

void HeadBobGN::Reflect(Engine::TypeBuilder<HeadBobGN>& t) { (void)t; }

void HeadBobGN::Start() {
    Engine::Node* gm = Engine::World::Current().FindWithTag(Tags::GameManager);
    GameManager* manager = gm ? gm->GetComponent<GameManager>() : nullptr;
    if (!manager) {
        Engine::Log::Error("HeadBobGN: has not found GameManager in the game.");
        return;
    }
    manager->AddGameNotifier(this);
    // Looked up after registering, and possibly absent, so the notification methods test the
    // reference before using it.
    _headBob = GetNode().GetComponent<HeadBob>();
    if (!_headBob) Engine::Log::Error("HeadBobGN: has not found HeadBob script in this GameObject");
}

void HeadBobGN::GameStopped() {
    if (HeadBob* bob = _headBob.Get()) bob->SetIsGamePaused(true);
}

void HeadBobGN::GameResumed() {
    if (HeadBob* bob = _headBob.Get()) bob->SetIsGamePaused(false);
}

void HeadBobGN::GameEnded() {
    if (HeadBob* bob = _headBob.Get()) bob->SetIsGamePaused(true);
}

}  // namespace Harnvik
