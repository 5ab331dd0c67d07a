/*
 * Runs one level from the start positions to victory, defeat or a scene change. Awake picks the
 * level and its enemy groups, Start finds the player and input controller and places the actors,
 * and Update re-reads the level each frame and compares deathtoll with the goal until
 * LevelComplete is due. Pause, resume and both endings reach the notifiers through Tell. The two
 * load buttons save the state and start a loading task; meanwhile _isNewSceneDownloading holds
 * back placement and ResumeGame, and a failed load puts the saved state back.
 */
#include "game/flow/GameManager.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "game/ads/ReklamScript.h"
#include "game/common/Tags.h"
#include "game/input/InputController.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Harnvik {

// Awake and Start do not clear this: EndGame, the two load buttons and LoadHomeScene set it to 0,
// and a failed load puts the saved number back.
int GameManager::deathtoll = 0;
int GameManager::maxno = 0;

namespace {
struct StartRow {
    Engine::Vector3 enemy, player, spawner;
};
// Start positions by the level's last digit (index 0 is the digit 0).
const StartRow kStartPositions[10] = {
    {{140, 0, 161}, {138, 0, 150}, {175, 0, 168}}, {{0, 0, -21}, {0, 0, 21}, {0, 0, 19}},
    {{68, 0, 164}, {-11, 0, 171}, {6, 0, 195}},    {{180, 0, -11}, {161, 0, -25}, {168, 0, 15}},
    {{41, 0, 150}, {42, 0, 151}, {7, 0, 196}},     {{161, 0, 160}, {185, 0, 181}, {175, 0, 165}},
    {{31, 0, -20}, {2, 0, -46}, {1, 0, 18}},       {{182, 0, 40}, {160, 0, 1}, {169, 0, 14}},
    {{11, 0, 20}, {1, 0, 25}, {0, 0, 19}},         {{180, 0, -20}, {204, 0, 35}, {168, 0, 15}},
};

// Level 1 needs 2 kills, level 5 needs 5, level 9 needs 9, and every level from 10 up needs 10.
// The level must not be negative, because it indexes the table.
int KillGoal(int level) {
    static const int kGoals[] = {0, 2, 3, 4, 5, 5, 6, 7, 8, 9};
    return level < 10 ? kGoals[level] : 10;
}

/// Enemy groups switched on for a level (1 to 60), as a bit per group (bit 0 = group 1).
unsigned GroupsOf(int level) {
    // Levels 1 to 5 show a single group and must be matched before the last digit is used. Level 3
    // gives group 3 alone, while level 13 goes on to digit 3 and gives 0b1100, groups 3 and 4.
    switch (level) {
        case 1:
            return 0b0001;
        case 2:
        case 4:
            return 0b0010;
        case 3:
            return 0b0100;
        case 5:
            return 0b1000;
        default:
            break;
    }
    switch (level % 10) {
        case 0:
            return 0b1010;
        case 1:
        case 7:
        case 8:
        case 9:
            return 0b0101;
        case 2:
        case 5:
            return 0b1001;
        case 3:
            return 0b1100;
        case 4:
            return 0b0110;
        default:
            return 0b0011;  // 6
    }
}

bool ParseLevel(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be one number: "12a" stops at the a and fails, and a value too large for
    // int fails through ec. A minus sign does parse, so callers still have to check the range.
    return !text.empty() && ec == std::errc() && ptr == end;
}

/// "General" numeric formatting: 45 stays 45, 22.5 stays 22.5.
std::string General(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// An unset or vanished node is skipped, so callers need no check of their own.
void SetActive(const Engine::Ref<Engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}
}  // namespace

void GameManager::Reflect(Engine::TypeBuilder<GameManager>& t) {
    t.Field("_pauseObject", &GameManager::_pauseObject)
        .Field("_gameOverObject", &GameManager::_gameOverObject)
        .Field("_downloadObject", &GameManager::_downloadObject)
        .Field("_progressText", &GameManager::_progressText)
        .Field("_progressBar", &GameManager::_progressBar);
    for (int i = 0; i < 20; ++i) {
        // Captures i by value because the accessor can be called after the loop has ended; enemy1
        // maps to enemies[0] and enemy20 to enemies[19].
        t.FieldAt<Engine::Ref<Engine::Node>>("enemy" + std::to_string(i + 1),
                                             [i](GameManager& g) { return &g.enemies[i]; });
    }
    t.Field("timer", &GameManager::timer)
        .Field("Spawner", &GameManager::Spawner)
        .Field("Player", &GameManager::Player)
        .Field("Enemy", &GameManager::Enemy)
        .Field("SpawnerPosition", &GameManager::SpawnerPosition)
        .Field("PlayerPosition", &GameManager::PlayerPosition)
        .Field("EnemyPosition", &GameManager::EnemyPosition)
        .Field("VictoryPanel", &GameManager::VictoryPanel)
        .Field("EnemyKilledText", &GameManager::EnemyKilledText)
        .State("IsGameStopped", &GameManager::IsGameStopped)
        .State("IsGameEnded", &GameManager::IsGameEnded)
        .State("IsNewSceneDownloading", &GameManager::IsNewSceneDownloading)
        .State("nextLevell", &GameManager::nextLevell)
        .State("setpos", &GameManager::setpos)
        .Method("ReplayByButton", &GameManager::ReplayByButton)
        .Method("GoHomeByButton", &GameManager::GoHomeByButton)
        .Method("ResumeByButton", &GameManager::ResumeByButton);
}

int GameManager::ReadCurrentLevel() {
    const std::string text = Engine::PlayerPrefs::GetString("CurrentLevel");
    int level = 0;
    if (ParseLevel(text, level)) return level;
    // A missing or unreadable level plays level 1, reported once.
    if (!_reportedBadLevel) {
        Engine::Log::Error("GameManager: CurrentLevel '" + text +
                           "' is not a level number, playing level 1.");
        _reportedBadLevel = true;
    }
    return 1;
}

void GameManager::Awake() {
    nextLevell = ReadCurrentLevel();
    SwitchGroups(nextLevell);
}

void GameManager::SwitchGroups(int level) {
    // Any other level leaves the groups as the scene set them.
    if (level < 1 || level > 60) return;
    const unsigned groups = GroupsOf(level);
    // Every group is set, on or off: level 10 gives 0b1010, so groups 2 and 4 come on while 1 and
    // 3 go off.
    for (int g = 0; g < 4; ++g) SetGroup(g, (groups >> g) & 1u);
}

void GameManager::SetGroup(int group, bool active) {
    // Group index 2 covers elements 10 to 14, which are enemy11 to enemy15.
    for (int i = group * 5; i < group * 5 + 5; ++i) SetActive(enemies[i], active);
}

void GameManager::Start() {
    Engine::World& world = Engine::World::Current();
    if (!GetNode().CompareTag(Tags::GameManager))
        Engine::Log::Error("GameManager: GameManager has to be tagged as GameManager.");

    Engine::Node* player = world.FindWithTag(Tags::Player);
    if (!player)
        Engine::Log::Error("GameManager: No Player that has PlayerBehaviour script found in the game.");
    // Stays null without a player, and ResumeGame then does nothing.
    _playerBehaviour = player ? player->GetComponent<PlayerBehaviour>() : nullptr;

    Engine::Node* input = world.FindWithTag(Tags::InputController);
    if (!input)
        Engine::Log::Error(
            "GameManager: No InputController that has InputController script found in the game.");
    _inputController = input ? input->GetComponent<InputController>() : nullptr;

    SetActive(_pauseObject, false);
    SetActive(_downloadObject, false);
    SetActive(_gameOverObject, false);

    // These positions last only for a level outside 1 to 60; otherwise SetPosition replaces them
    // with the table row before Start returns.
    if (Spawner) Spawner->SetPosition(SpawnerPosition);
    if (Player) Player->SetPosition(PlayerPosition);
    if (Enemy) Enemy->SetPosition(EnemyPosition);
    // The level's own start positions go in before any frame tick: an enemy that ticks before
    // this manager must not perceive the player where the designer left him.
    SetPosition();
}

void GameManager::Update() {
    nextLevell = ReadCurrentLevel();
    if (nextLevell >= 1 && nextLevell <= 60) {
        maxno = KillGoal(nextLevell);
        // While a scene loads the start positions wait: the new scene brings its own, and a load
        // that fails must find the level as it was.
        if (!_isNewSceneDownloading) SetPosition();
    }
    if (deathtoll < maxno) return;

    const std::string unlocked = Engine::PlayerPrefs::GetString("UnlockedLevel");
    const std::string current = Engine::PlayerPrefs::GetString("CurrentLevel");
    int u = 0;
    int c = 0;
    // This runs on every frame after the goal is reached, and c >= u makes the unlock happen once:
    // with both at 5 it stores 6, and on the next frame 5 >= 6 is false. Replaying an older level
    // unlocks nothing.
    if (!unlocked.empty() && !current.empty() && ParseLevel(unlocked, u) && ParseLevel(current, c) &&
        c >= u) {
        Engine::PlayerPrefs::SetString("UnlockedLevel", std::to_string(u + 1));
    }
    // Tests the copy read above, so it cannot undo the write in the branch before it, which needs
    // a non-empty value.
    if (unlocked.empty()) Engine::PlayerPrefs::SetString("UnlockedLevel", "2");

    // Counts down only while the goal is met: from 0.5 with frames of 0.02 seconds, LevelComplete
    // comes after about 25 frames.
    timer -= Engine::Time::DeltaTime();
    if (timer <= 0.0f) {
        timer = 0.5f;
        Engine::Time::SetTimeScale(0.0f);
        LevelComplete();
    }
}

void GameManager::SetPosition() {
    // setpos works as a one-shot latch: 1 asks for a placement and 0 means it is done. Without it
    // Update would drag the actors back to their start on every frame.
    if (nextLevell < 1 || nextLevell > 60 || setpos != 1) return;
    // Level 45 uses row 5 and puts Enemy at (161, 0, 160); levels 10, 20 and so on use row 0.
    const StartRow& row = kStartPositions[nextLevell % 10];
    if (Enemy) Enemy->SetPosition(row.enemy);
    if (Player) Player->SetPosition(row.player);
    if (Spawner) Spawner->SetPosition(row.spawner);
    setpos = 0;
}

void GameManager::LevelComplete() {
    // Notifiers are told before the flag changes here, whereas EndGame sets the flag first. One
    // that reads IsGameEnded() during this call can still see false.
    Tell(Broadcast::Ended);
    _isGameEnded = true;
    Engine::Time::SetTimeScale(0.0f);
    ReklamScript::ShowVidraAd();
    SetActive(VictoryPanel, true);
    setpos = 1;
    if (EnemyKilledText)
        EnemyKilledText->text = "Level " + Engine::PlayerPrefs::GetString("CurrentLevel") + " Complete";
}

void GameManager::AddGameNotifier(IGameNotifier* notifier) { _gameNotifiers.emplace_back(notifier); }

void GameManager::Tell(Broadcast what) {
    // A notifier whose node or component is gone is dropped; the one that takes its index is
    // told next.
    for (std::size_t i = 0; i < _gameNotifiers.size();) {
        // Indexing and reading size() again on each pass let a notifier register another during
        // its call: the vector may grow, and the newcomer is told in the same round.
        IGameNotifier* notifier = _gameNotifiers[i].Get();
        if (!notifier) {
            _gameNotifiers.erase(_gameNotifiers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        switch (what) {
            case Broadcast::Resumed:
                notifier->GameResumed();
                break;
            case Broadcast::Stopped:
                notifier->GameStopped();
                break;
            case Broadcast::Ended:
                notifier->GameEnded();
                break;
        }
        ++i;
    }
}

void GameManager::StopGame() {
    Engine::Time::SetTimeScale(0.0f);
    ReklamScript::ShowVidraAd();
    _isGameStopped = true;
    SetActive(_pauseObject, true);
    Tell(Broadcast::Stopped);
}

void GameManager::ResumeGame() {
    // A running load has already set the time scale and panels for itself, and a dead player must
    // not be resumed.
    if (_isNewSceneDownloading || !_playerBehaviour || !_playerBehaviour->IsAlive()) return;
    Engine::Time::SetTimeScale(1.0f);
    _isGameStopped = false;
    SetActive(_pauseObject, false);
    Tell(Broadcast::Resumed);
}

void GameManager::EndGame() {
    // A death once the running level's goal is reached (in the half second before the victory)
    // does not undo the win: the next level is already unlocked, and the victory follows.
    if (nextLevell >= 1 && nextLevell <= 60 && deathtoll >= maxno) return;
    _isGameEnded = true;
    setpos = 1;
    deathtoll = 0;
    SetActive(_gameOverObject, true);
    // Goes out again on each repeated call, so GameEnded handlers must accept being told more than
    // once.
    Tell(Broadcast::Ended);
}

void GameManager::ReplayByButton() {
    // Has to come first, since the lines below overwrite the values it saves.
    KeepStateBeforeLoad();
    // The loading task begins with a wait in game time, which would not end at the time scale 0
    // left by a pause or victory.
    Engine::Time::SetTimeScale(1.0f);
    deathtoll = 0;
    setpos = 1;
    _isNewSceneDownloading = true;
    ReklamScript::ShowVidraAd();
    SetActive(_downloadObject, true);
    SetActive(_pauseObject, false);
    SetActive(_gameOverObject, false);
    StartTask("LoadPlayScene", LoadPlayScene());
    // Cannot wipe out real progress, because the task waits 0.1 seconds before it first shows any.
    if (_progressBar) _progressBar->SetValue(0.0f);
}

void GameManager::GoHomeByButton() {
    KeepStateBeforeLoad();
    _isNewSceneDownloading = true;
    setpos = 1;
    deathtoll = 0;
    Engine::Time::SetTimeScale(1.0f);
    SetActive(_downloadObject, true);
    SetActive(_pauseObject, false);
    SetActive(_gameOverObject, false);
    SetActive(VictoryPanel, false);
    StartTask("LoadHomeScene", LoadHomeScene());
    if (_progressBar) _progressBar->SetValue(0.0f);
}

void GameManager::KeepStateBeforeLoad() {
    if (_isNewSceneDownloading) return;  // a second press keeps the state of the first
    auto shown = [](const Engine::Ref<Engine::Node>& node) { return node && node->ActiveSelf(); };
    // Filled by position, so the values must follow the field order of BeforeLoad. Swapping two of
    // the panels would still compile and bring back the wrong one.
    _beforeLoad = {Engine::Time::TimeScale(), shown(_pauseObject), shown(_gameOverObject),
                   shown(VictoryPanel),       deathtoll,           setpos};
}

void GameManager::RestoreAfterFailedLoad() {
    _isNewSceneDownloading = false;
    // Both loading tasks call this as their last step, so nothing in them uses ao afterwards.
    ao.reset();
    SetActive(_downloadObject, false);
    SetActive(_pauseObject, _beforeLoad.pause);
    SetActive(_gameOverObject, _beforeLoad.gameOver);
    SetActive(VictoryPanel, _beforeLoad.victory);
    Engine::Time::SetTimeScale(_beforeLoad.timeScale);
    deathtoll = _beforeLoad.deathtoll;
    // A level in play had 0 here; putting it back keeps the next Update from moving everyone to
    // the start positions.
    setpos = _beforeLoad.setpos;
}

void GameManager::ResumeByButton() {
    // Leaves the decision to the input controller; without one the button does nothing.
    if (_inputController) _inputController->StopResume();
}

void GameManager::ShowProgress(float progress, bool wholeBar) {
    const float percent = progress * 100.0f;
    if (_progressText) _progressText->text = General(percent) + "%";
    // Progress 0.425 shows "42.5%" in the text, while the bar gets 42 with wholeBar and 42.5
    // without.
    if (_progressBar) _progressBar->SetValue(wholeBar ? std::floor(percent) : percent);
    // From 0.9 on the display jumps to 100 and the held scene may take over. The caller must have
    // set ao, which both loading tasks do before their loops.
    if (progress >= 0.9f) {
        if (_progressBar) _progressBar->SetValue(100.0f);
        if (_progressText) _progressText->text = "100%";
        ao->SetAllowSceneActivation(true);
    }
}

Engine::Task GameManager::LoadPlayScene() {
    co_await Engine::WaitForSeconds{0.1};
    auto& scenes = Engine::SceneManager::Get();
    // Scenes outside the build list (test yards) reload by name.
    const int index = scenes.ActiveSceneBuildIndex();
    ao = index >= 0 ? scenes.LoadSceneAsync(index) : scenes.LoadSceneAsync(scenes.ActiveSceneName());
    // Holds the new scene back until ShowProgress allows it; otherwise it could replace this one
    // before the bar is full.
    ao->SetAllowSceneActivation(false);
    while (!ao->IsDone()) {
        ShowProgress(ao->Progress(), false);
        co_await Engine::NextFrame{};
    }
    if (ao->Failed()) RestoreAfterFailedLoad();
}

Engine::Task GameManager::LoadHomeScene() {
    co_await Engine::WaitForSeconds{0.1};
    ao = Engine::SceneManager::Get().LoadSceneAsync("Menu");
    ao->SetAllowSceneActivation(false);
    // Repeats the button's resets because the level kept running during the wait, and a kill or
    // death then may have changed them.
    setpos = 1;
    deathtoll = 0;
    ReklamScript::BannerGoster();
    while (!ao->IsDone()) {
        ShowProgress(ao->Progress(), true);
        co_await Engine::NextFrame{};
    }
    if (ao->Failed()) RestoreAfterFailedLoad();
}

}  // namespace Harnvik
