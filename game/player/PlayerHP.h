#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class AudioSource;
class Node;
class Slider;
}  // namespace Engine

namespace Harnvik {

class PlayerBehaviour;

/// The player's health, on the player's root node. Enemy bullets that hit the player take their
/// damage from it; the health bar shows what is left, a pain sound plays, and the hit that brings
/// it to 0 or below kills the player and hides the listed UI. Nothing heals.
class PlayerHP : public Engine::Component {
public:
    // Designer values, in declaration order.
    /// The health bar; its value is set to the health after every hit (its range is the content's:
    /// 0 to 100 matches the starting health).
    Engine::Ref<Engine::Slider> _healthBarSlider;
    /// Played on a hit unless it is still playing.
    Engine::Ref<Engine::AudioSource> _painSound;
    /// UI nodes hidden when the player dies; each must be a UI element (have a RectTransform).
    std::vector<Engine::Ref<Engine::Node>> _disappearingUI;

    static void Reflect(Engine::TypeBuilder<PlayerHP>& t);

    /// Present health; starts at 100 and may go below 0.
    float HP() const { return _hp; }

    /// An enemy bullet hit the player: pain sound (not restarted while playing), its damage off the
    /// health, at 0 or below the player's Die and the listed UI hidden, then the bar updated.
    /// A further hit after death lowers the health and calls Die again. A node without a bullet
    /// changes nothing.
    void ApplyDamage(Engine::Node& bullet);

protected:
    /// Takes the PlayerBehaviour of the node tagged "Player".
    void Start() override;
    /// Clears each entry of `_disappearingUI` that is not a UI element, with one error line each.
    void OnValidate() override;

private:
    float _hp = 100.0f;
    Engine::Ref<PlayerBehaviour> _playerBehaviour;
};

}  // namespace Harnvik
