/*
 * Switches the menu between its canvases and records the chosen level. Awake resets the global
 * state, then Start shows the main canvas; afterwards home, ShowLevels and StarGame only toggle
 * canvases, store the level and open the preview. The linked objects are tested before use, so an
 * unset one is skipped.
 */
#include "game/menus/levelselectmanager.h"

#include "game/menus/MenuPreview.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/render/Cursor.h"
#include "platform/render/Screen.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

void levelselectmanager::Reflect(Engine::TypeBuilder<levelselectmanager>& t) {
    t.Field("menuTapSfx", &levelselectmanager::menuTapSfx)
        .Field("LoadingBar", &levelselectmanager::LoadingBar)
        .Field("LevelSlider", &levelselectmanager::LevelSlider)
        .Field("progressText", &levelselectmanager::progressText)
        .Field("CanvasMain", &levelselectmanager::CanvasMain)
        .Field("CanvasLevel", &levelselectmanager::CanvasLevel)
        .Field("menuScript", &levelselectmanager::menuScript)
        .Field("objectTapped", &levelselectmanager::objectTapped)
        .Method("home", &levelselectmanager::home)
        .Method("ShowLevels", &levelselectmanager::ShowLevels);
}

void levelselectmanager::Awake() {
    Engine::Time::SetTimeScale(1.0f);
    Engine::AudioListener::SetVolume(1.0f);
    objectTapped.Reset();
    // Written on each wake, replacing whatever value was stored before.
    Engine::PlayerPrefs::SetInt("soundEnabled", 1);
    if (LevelSlider) LevelSlider->SetActive(true);
    // LoadingBar refers to a slider component, so its node is switched; LevelSlider is a node
    // itself.
    if (LoadingBar) LoadingBar->GetNode().SetActive(false);
    // A menu is worked with the pointer, whatever state the play scene left the cursor in.
    Engine::Cursor::SetLockState(Engine::CursorLockMode::None);
    Engine::Cursor::SetVisible(true);
}

void levelselectmanager::Start() {
    if (CanvasMain) CanvasMain->SetActive(true);
    if (CanvasLevel) CanvasLevel->SetActive(false);
    Engine::Screen::SetSleepTimeout(Engine::Screen::NeverSleep);
}

void levelselectmanager::StarGame(const std::string& currentLevel) {
    // Stored before the preview opens, so the choice is already in place when BuyWeaponPreviewOn
    // runs.
    Engine::PlayerPrefs::SetString("CurrentLevel", currentLevel);
    if (menuScript) menuScript->BuyWeaponPreviewOn();
    if (CanvasLevel) CanvasLevel->SetActive(false);
}

void levelselectmanager::home() {
    if (CanvasMain) CanvasMain->SetActive(true);
    if (CanvasLevel) CanvasLevel->SetActive(false);
}

void levelselectmanager::ShowLevels() {
    // The main canvas is left as it is; home is what hides the level canvas again.
    if (CanvasLevel) CanvasLevel->SetActive(true);
}
