#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/common/IGameNotifier.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/scenes/SceneManager.h"

namespace Engine {
class Node;
class Text;
class Slider;
}  // namespace Engine

namespace Harnvik {

class PlayerBehaviour;
class InputController;

/// Owns the state of the running level: paused, ended, loading. Tells the registered game
/// notifiers, in registration order, when the level stops, resumes or ends; shows the pause,
/// game-over, loading and victory panels; counts kills against the level's goal.
class GameManager : public Engine::Component {
public:
    // Panels and widgets (designer values).
    Engine::Ref<Engine::Node> _pauseObject;
    Engine::Ref<Engine::Node> _gameOverObject;
    Engine::Ref<Engine::Node> _downloadObject;
    Engine::Ref<Engine::Text> _progressText;
    Engine::Ref<Engine::Slider> _progressBar;

    // The level's enemy groups: enemy1..enemy20, four groups of five.
    Engine::Ref<Engine::Node> enemies[20];  // content: "enemy1" ... "enemy20"
    float timer = 0.5f;
    /// Kills counted in the running level; outlives scene loads.
    static int deathtoll;
    /// Kill goal of the running level; outlives scene loads.
    static int maxno;
    int nextLevell = 0;
    Engine::Ref<Engine::Node> Spawner;
    Engine::Ref<Engine::Node> Player;
    Engine::Ref<Engine::Node> Enemy;
    Engine::Vector3 SpawnerPosition;
    Engine::Vector3 PlayerPosition;
    Engine::Vector3 EnemyPosition;
    int setpos = 1;

    Engine::Ref<Engine::Node> VictoryPanel;
    Engine::Ref<Engine::Text> EnemyKilledText;
    std::shared_ptr<Engine::AsyncOperation> ao;

    static void Reflect(Engine::TypeBuilder<GameManager>& t);

    bool IsGameStopped() const { return _isGameStopped; }
    void SetIsGameStopped(bool stopped) { _isGameStopped = stopped; }
    bool IsGameEnded() const { return _isGameEnded; }
    bool IsNewSceneDownloading() const { return _isNewSceneDownloading; }
    std::size_t NotifierCount() const { return _gameNotifiers.size(); }

    /// Appends a notifier; no check for duplicates.
    void AddGameNotifier(IGameNotifier* notifier);
    void StopGame();
    void ResumeGame();
    /// The player died; repeated every frame while dead, each step idempotent. Nothing once the
    /// running level's kill goal is reached: the victory follows the goal all the same.
    void EndGame();
    void ReplayByButton();
    void GoHomeByButton();
    void ResumeByButton();
    /// Places Enemy, Player and Spawner by the level's start table (levels 1 to 60, once per setpos).
    void SetPosition();
    void LevelComplete();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    enum class Broadcast { Resumed, Stopped, Ended };
    void Tell(Broadcast what);
    int ReadCurrentLevel();
    void SwitchGroups(int level);
    void SetGroup(int group, bool active);
    void ShowProgress(float progress, bool wholeBar);
    /// Keeps what a load button is about to change, so a load that fails can put it back.
    void KeepStateBeforeLoad();
    /// A scene that could not load leaves the level as the button found it (the scene manager
    /// has written the one error line): loading panel hidden, the panels, time scale and counters
    /// of before, and the buttons free to be pressed again.
    void RestoreAfterFailedLoad();
    Engine::Task LoadPlayScene();
    Engine::Task LoadHomeScene();

    bool _isGameStopped = false;
    bool _isGameEnded = false;
    bool _isNewSceneDownloading = false;
    std::vector<Engine::Ref<IGameNotifier>> _gameNotifiers;
    Engine::Ref<PlayerBehaviour> _playerBehaviour;
    Engine::Ref<InputController> _inputController;
    bool _reportedBadLevel = false;
    struct BeforeLoad {
        float timeScale = 1.0f;
        bool pause = false, gameOver = false, victory = false;
        int deathtoll = 0;
        int setpos = 1;
    };
    BeforeLoad _beforeLoad;
};

}  // namespace Harnvik
