#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Task.h"

namespace Engine {
class AsyncOperation;
class AudioSource;
class Node;
class Slider;
class Text;
}  // namespace Engine

namespace Harnvik {

/// Pages through the weapon models (in the order of the player's weapon list), remembers the
/// chosen one and loads the play scene behind a progress display.
class BoughtWeaponPreview : public Engine::Component {
public:
    /// Preference key of the chosen weapon's index.
    static constexpr std::string_view WeaponIndex = "WeaponIndex";
    /// Build index of the play scene.
    static constexpr int PlaySceneBuildIndex = 2;

    /// Weapon model nodes; each node's name is the weapon's display name.
    std::vector<Engine::Ref<Engine::Node>> _weapons;
    Engine::Ref<Engine::Text> _weaponNameText;
    Engine::Ref<Engine::Node> _previousButton;
    Engine::Ref<Engine::Node> _nextButton;
    Engine::Ref<Engine::AudioSource> _click;
    int _currentWeaponIndex = 0;
    Engine::Ref<Engine::Node> _downloadingPreview;
    Engine::Ref<Engine::Text> _progressText;
    /// Set from 0 to 100.
    Engine::Ref<Engine::Slider> _progressSlider;
    /// The play scene's asynchronous load, once started.
    std::shared_ptr<Engine::AsyncOperation> ao;

    static void Reflect(Engine::TypeBuilder<BoughtWeaponPreview>& t);

    /// Click; next weapon, wrapping to the first past the last.
    void ShowNextWeapon();
    /// Click; previous weapon, wrapping to the last below the first.
    void ShowPreviousWeapon();
    /// Click, then DownloadPlayScene.
    void Play();
    /// Writes the settings (a failed write stops here), shows the loading panel, stores
    /// "WeaponIndex" and starts loading the play scene.
    void DownloadPlayScene();

protected:
    /// Every weapon hidden, the first drawn, then the panel hides itself.
    void Start() override;

private:
    void Redraw();
    void Click();
    Engine::Task LoadPlayScene();
};

}  // namespace Harnvik
