// The player's game notifier adapter in the yard: the saved weapon, the pause-hidden HUD and the
// death reported to the game manager on every frame.
#include "game/common/IGameNotifier.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerBehaviourGN.h"
#include "tests/game/player/PlayerYardFixture.h"

using namespace HarnvikTest;

namespace {
// Ties the player, its adapter and the game manager together and checks what passes between them:
// a saved weapon index on the way in, stop and resume on the way to the HUD and the player, and
// the player's death on the way back to the manager. Each test starts with BuildWithAdapter, which
// fills hud, manager and adapter, and then acts on the manager or the player directly. EndCounter
// is a notifier that counts GameEnded calls, so reports can be compared with frames stepped.
struct EndCounter : Engine::Component, Harnvik::IGameNotifier {
    int ended = 0;
    void GameResumed() override {}
    void GameStopped() override {}
    void GameEnded() override { ++ended; }
};

class PlayerAdapter : public PlayerYard {
protected:
    void BuildWithAdapter(int savedWeapon) {
        // For -1 the key is left unwritten, so the adapter meets a store without a saved weapon
        // rather than one holding -1.
        if (savedWeapon != -1) Engine::PlayerPrefs::SetInt("WeaponIndex", savedWeapon);
        Harnvik::GameManager::maxno = 1000;  // level 70 keeps the class-wide goal: out of reach
        Build(R"(, { "name": "GameManager", "tag": "GameManager", "components": [{ "type": "GameManager" }] },
                   { "name": "Hud" })");
        hud = root->FindChild("Hud");
        manager = root->FindChild("GameManager")->GetComponent<Harnvik::GameManager>();
        adapter = playerNode->AddComponent<Harnvik::PlayerBehaviourGN>();
        // These fields are set before the first step, so they are in place when the adapter runs
        // its first frame.
        adapter->_useSavedData = true;
        adapter->_disappearingUI = {Engine::Ref<Engine::Node>(hud)};
        Steps(2);
    }
    Engine::Node* hud = nullptr;
    Harnvik::GameManager* manager = nullptr;
    Harnvik::PlayerBehaviourGN* adapter = nullptr;
};
}  // namespace

TEST_F(PlayerAdapter, SavedWeaponGoesIntoTheHand) {
    BuildWithAdapter(1);
    EXPECT_EQ(player->CurrentWeaponIndex(), 1);
    EXPECT_TRUE(Part("Pistol")->ActiveSelf());
    EXPECT_FALSE(Part("Rifle")->ActiveSelf());
    EXPECT_EQ(player->CurrentWeaponBehaviour(), Part("Pistol")->GetComponent<Harnvik::PlayerWeapon>());
    EXPECT_EQ(player->WeaponSettings().CurrentWeapon(), Part("Pistol"));
}

TEST_F(PlayerAdapter, NoSavedWeaponKeepsTheScenesGun) {
    BuildWithAdapter(-1);
    EXPECT_EQ(player->CurrentWeaponIndex(), 0);
    EXPECT_TRUE(Part("Rifle")->ActiveSelf());
}

TEST_F(PlayerAdapter, OutOfRangeSavedWeaponIsOneErrorLine) {
    Engine::LogCapture capture;
    BuildWithAdapter(7);
    EXPECT_EQ(player->CurrentWeaponIndex(), 0);
    EXPECT_TRUE(Part("Rifle")->ActiveSelf());
    EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST_F(PlayerAdapter, PauseHidesTheHudAndStopsThePlayer) {
    BuildWithAdapter(-1);
    manager->StopGame();
    EXPECT_FALSE(hud->ActiveSelf());
    EXPECT_TRUE(player->IsGameStopped());
    manager->ResumeGame();
    EXPECT_TRUE(hud->ActiveSelf());
    EXPECT_FALSE(player->IsGameStopped());
}

TEST_F(PlayerAdapter, ADeadPlayerEndsTheGameOnEveryFrame) {
    BuildWithAdapter(-1);
    auto* counter = world.CreateNode("Counter")->AddComponent<EndCounter>();
    manager->AddGameNotifier(counter);
    Steps(3);
    EXPECT_EQ(counter->ended, 0);
    player->Die();
    Steps(4);
    // Four steps after Die give four calls: the end of the game is reported again each frame, not
    // once.
    EXPECT_EQ(counter->ended, 4);
    EXPECT_TRUE(manager->IsGameEnded());
}
