/*
 * Pages through a row of weapon nodes and then carries the choice into the play scene. The current
 * index is the shared state: the paging methods move it and hide the node being left, Redraw shows
 * the new one, and DownloadPlayScene stores it. The scene load runs as a task over many frames,
 * holding back activation until the progress reaches 0.9 and updating the display meanwhile.
 */
#include "game/menus/BoughtWeaponPreview.h"

#include <cmath>
#include <string>

#include "game/ads/ReklamScript.h"
#include "game/menus/SaveLoad.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/scenes/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Harnvik {
namespace {
void Show(const Engine::Ref<Engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}
}  // namespace

void BoughtWeaponPreview::Reflect(Engine::TypeBuilder<BoughtWeaponPreview>& t) {
    t.Field("_weapons", &BoughtWeaponPreview::_weapons)
        .Field("_weaponNameText", &BoughtWeaponPreview::_weaponNameText)
        .Field("_previousButton", &BoughtWeaponPreview::_previousButton)
        .Field("_nextButton", &BoughtWeaponPreview::_nextButton)
        .Field("_click", &BoughtWeaponPreview::_click)
        .Field("_downloadingPreview", &BoughtWeaponPreview::_downloadingPreview)
        .Field("_progressText", &BoughtWeaponPreview::_progressText)
        .Field("_progressSlider", &BoughtWeaponPreview::_progressSlider)
        .State("_currentWeaponIndex", &BoughtWeaponPreview::_currentWeaponIndex)
        .Method("ShowNextWeapon", &BoughtWeaponPreview::ShowNextWeapon)
        .Method("ShowPreviousWeapon", &BoughtWeaponPreview::ShowPreviousWeapon)
        .Method("Play", &BoughtWeaponPreview::Play)
        .Method("DownloadPlayScene", &BoughtWeaponPreview::DownloadPlayScene);
}

void BoughtWeaponPreview::Start() {
    // Redraw shows one weapon and hides none, so all of them have to be off before the first call.
    for (auto& weapon : _weapons) Show(weapon, false);
    Redraw();
    GetNode().SetActive(false);
}

void BoughtWeaponPreview::Redraw() {
    if (_weapons.empty()) {
        Engine::Log::Error("BoughtWeaponPreview: has no weapons to show.");
        return;
    }
    // The index must lie within the list; both paging methods wrap it before they call here.
    const auto& current = _weapons[static_cast<std::size_t>(_currentWeaponIndex)];
    Show(current, true);
    if (_weaponNameText && current) _weaponNameText->text = current->Name();
    // Both arrows come back on first, since the one hidden at an end of the list has to return
    // once the index leaves that end.
    Show(_previousButton, true);
    Show(_nextButton, true);
    const int last = static_cast<int>(_weapons.size()) - 1;
    if (_currentWeaponIndex == 0)
        Show(_previousButton, false);
    else if (_currentWeaponIndex == last)
        Show(_nextButton, false);
}

void BoughtWeaponPreview::ShowNextWeapon() {
    Click();
    const int count = static_cast<int>(_weapons.size());
    if (count == 0) return;
    ++_currentWeaponIndex;
    // Stepping on from index 2 of 3 gives 3, which wraps to 0 and hides node 2. With a single
    // weapon its node is hidden here and shown again by Redraw, so the hiding has to come first.
    if (_currentWeaponIndex >= count) {
        _currentWeaponIndex = 0;
        Show(_weapons[static_cast<std::size_t>(count - 1)], false);
    } else {
        Show(_weapons[static_cast<std::size_t>(_currentWeaponIndex - 1)], false);
    }
    Redraw();
}

void BoughtWeaponPreview::ShowPreviousWeapon() {
    Click();
    const int count = static_cast<int>(_weapons.size());
    if (count == 0) return;
    --_currentWeaponIndex;
    // Stepping back from index 0 of 3 gives -1, which becomes 2, and node 0 is the one being left.
    if (_currentWeaponIndex < 0) {
        _currentWeaponIndex = count - 1;
        Show(_weapons[0], false);
    } else {
        // The index is already lowered, so the node being left is one above it.
        Show(_weapons[static_cast<std::size_t>(_currentWeaponIndex) + 1], false);
    }
    Redraw();
}

void BoughtWeaponPreview::Play() {
    Click();
    DownloadPlayScene();
}

void BoughtWeaponPreview::DownloadPlayScene() {
    // Tested before the loading panel appears, so a failed write leaves the player in the menu as
    // it was.
    if (!SaveLoad::SavePlayerPreferences()) return;
    Show(_downloadingPreview, true);
    if (_progressSlider) _progressSlider->SetValue(0.0f);
    // Stored before the task starts, so the choice is in place by the time the play scene runs.
    Engine::PlayerPrefs::SetInt(WeaponIndex, _currentWeaponIndex);
    StartTask("LoadPlayScene", LoadPlayScene());
}

Engine::Task BoughtWeaponPreview::LoadPlayScene() {
    // Gives the loading panel time to be drawn before the load begins.
    co_await Engine::WaitForSeconds{0.1};
    ao = Engine::SceneManager::Get().LoadSceneAsync(PlaySceneBuildIndex);
    // Activation stays off so that the scene cannot take over before the loop below has shown
    // 100%.
    ao->SetAllowSceneActivation(false);
    ReklamScript::ShowVidraAd();
    while (!ao->IsDone()) {
        const float progress = ao->Progress();
        // Rounds down, so a progress of 0.437 shows as 43%; the slider takes the same whole number
        // on its 0 to 100 scale.
        const int percent = static_cast<int>(std::floor(progress * 100.0f));
        if (_progressText) _progressText->text = std::to_string(percent) + "%";
        if (_progressSlider) _progressSlider->SetValue(static_cast<float>(percent));
        // From 0.9 on the load counts as ready: the display jumps to 100 and activation is
        // allowed.
        if (progress >= 0.9f) {
            if (_progressSlider) _progressSlider->SetValue(100.0f);
            if (_progressText) _progressText->text = "100%";
            ao->SetAllowSceneActivation(true);
            // Hiding the panel ends this task; the play scene replaces the menu at the frame's end.
            GetNode().SetActive(false);
            co_return;
        }
        // Looks at the load once a frame; without this wait the loop would block the game.
        co_await Engine::NextFrame{};
    }
    // The loader said why in its one error line; the menu stays usable.
    if (ao->Failed()) Show(_downloadingPreview, false);
}

void BoughtWeaponPreview::Click() {
    if (_click) _click->Play();
}

}  // namespace Harnvik
