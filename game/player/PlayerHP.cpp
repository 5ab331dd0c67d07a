/*
 * Turns bullet hits into lost health and, once that reaches 0 or below, into the player's death.
 * Start caches the PlayerBehaviour that ApplyDamage later calls, and OnValidate empties the UI
 * entries that ApplyDamage must not hide. The slider, the sound and the PlayerBehaviour may each
 * be missing; a hit still lowers the health.
 */
#include "game/player/PlayerHP.h"

#include <string>

#include "game/common/Tags.h"
#include "game/player/PlayerBehaviour.h"
#include "game/weapons/AbstractBullet.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace Harnvik {

void PlayerHP::Reflect(Engine::TypeBuilder<PlayerHP>& t) {
    t.Field("_healthBarSlider", &PlayerHP::_healthBarSlider)
        .Field("_painSound", &PlayerHP::_painSound)
        .Field("_disappearingUI", &PlayerHP::_disappearingUI)
        .State("_hp", &PlayerHP::_hp);
}

void PlayerHP::Start() {
    Engine::Node* player = Engine::World::Current().FindWithTag(Tags::Player);
    if (player) _playerBehaviour = player->GetComponent<PlayerBehaviour>();
    if (!_playerBehaviour)
        Engine::Log::Error(
            "PlayerHP: no PlayerBehaviour on a node tagged \"Player\"; the player cannot die.");
}

void PlayerHP::OnValidate() {
    for (std::size_t i = 0; i < _disappearingUI.size(); ++i) {
        Engine::Node* node = _disappearingUI[i].Get();
        if (node && !node->GetComponent<Engine::RectTransform>()) {
            Engine::Log::Error("PlayerHP: DisappearingUI element " + std::to_string(i) +
                               " has to be a UI element.");
            // Emptying the entry instead of erasing it keeps the later indexes, so each logged
            // number matches the designer's list.
            _disappearingUI[i].Reset();
        }
    }
}

void PlayerHP::ApplyDamage(Engine::Node& bullet) {
    const auto* shot = bullet.GetComponent<AbstractBullet>();
    if (!shot) return;

    if (_painSound && !_painSound->IsPlaying()) _painSound->Play();
    _hp -= shot->Damage();
    // With three hits of 40 the health goes 60, 20, -20, and only the third enters this branch.
    if (_hp <= 0.0f) {
        if (_playerBehaviour) _playerBehaviour->Die();
        for (const auto& node : _disappearingUI)
            if (node) node->SetActive(false);
    }
    if (_healthBarSlider) _healthBarSlider->SetValue(_hp);
}

}  // namespace Harnvik
