#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class AudioClip;
class Node;
class Slider;
class Text;
}  // namespace Engine

namespace Harnvik {
class MenuPreview;
}

/// The menu scene's switch between the main canvas and the level canvas, and the start of a
/// chosen level: the level's number goes to the play scene through "CurrentLevel".
class levelselectmanager : public Engine::Component {
public:
    std::shared_ptr<Engine::AudioClip> menuTapSfx;
    Engine::Ref<Engine::Slider> LoadingBar;
    Engine::Ref<Engine::Node> LevelSlider;
    Engine::Ref<Engine::Text> progressText;
    Engine::Ref<Engine::Node> CanvasMain;
    Engine::Ref<Engine::Node> CanvasLevel;
    Engine::Ref<Harnvik::MenuPreview> menuScript;
    Engine::Ref<Engine::Node> objectTapped;

    static void Reflect(Engine::TypeBuilder<levelselectmanager>& t);

    /// A level button was pressed: stores "CurrentLevel", opens the weapon preview and hides the
    /// level canvas.
    void StarGame(const std::string& currentLevel);
    /// Main canvas on, level canvas off.
    void home();
    /// The button that opens the level canvas.
    void ShowLevels();

protected:
    /// Undoes a pause or victory freeze carried over from the play scene: time scale 1, master
    /// volume 1; "soundEnabled" 1; the level slider shown, the loading bar hidden.
    void Awake() override;
    /// Main canvas on, level canvas off, and the screen never sleeps.
    void Start() override;
};
