/*
 * Switches the menu's panels on and off and handles its exit and store buttons. Awake sets the
 * opening state, and each handler ending in "On" then changes a chosen set of panels. The active
 * flags of the panel nodes are the sole record of what is showing, so a new panel has to be
 * switched off in the handlers that should replace it.
 */
#include "game/menus/MenuPreview.h"

#include "game/ads/ReklamScript.h"
#include "game/menus/SaveLoad.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"

namespace Harnvik {
namespace {
// Unassigned panels are skipped, so a scene without one of them can still use the handlers.
void Show(const Engine::Ref<Engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}
}  // namespace

void MenuPreview::Reflect(Engine::TypeBuilder<MenuPreview>& t) {
    t.Field("_homePreview", &MenuPreview::_homePreview)
        .Field("_settingsPreview", &MenuPreview::_settingsPreview)
        .Field("_locationPreview", &MenuPreview::_locationPreview)
        .Field("_buyWeaponPreview", &MenuPreview::_buyWeaponPreview)
        .Field("_downloadingPreview", &MenuPreview::_downloadingPreview)
        .Field("_click", &MenuPreview::_click)
        .Field("rateUsURL", &MenuPreview::rateUsURL)
        .Field("moreGamesURL", &MenuPreview::moreGamesURL)
        .Method("LocationPreviewOn", &MenuPreview::LocationPreviewOn)
        .Method("SettingsPreviewOn", &MenuPreview::SettingsPreviewOn)
        .Method("BuyWeaponPreviewOn", &MenuPreview::BuyWeaponPreviewOn)
        .Method("HomePreviewOn", &MenuPreview::HomePreviewOn)
        .Method("Exit", &MenuPreview::Exit)
        .Method("RateUs", &MenuPreview::RateUs)
        .Method("MoreGames", &MenuPreview::MoreGames);
}

void MenuPreview::Awake() {
    Show(_homePreview, true);
    Show(_settingsPreview, false);
    Show(_buyWeaponPreview, true);
    Show(_locationPreview, true);
    Show(_downloadingPreview, false);
}

void MenuPreview::Click() {
    if (_click) _click->Play();
}

void MenuPreview::LocationPreviewOn() {
    Click();
    Show(_locationPreview, true);
    // The banner is hidden here and shown again in HomePreviewOn. The weapon and settings handlers
    // leave it as it is.
    ReklamScript::BannerGizle();
    Show(_homePreview, false);
    Show(_buyWeaponPreview, false);
}

void MenuPreview::SettingsPreviewOn() {
    Click();
    // Touches two panels and no others: a location or weapon panel that is on stays on.
    Show(_homePreview, false);
    Show(_settingsPreview, true);
}

void MenuPreview::BuyWeaponPreviewOn() {
    Show(_buyWeaponPreview, true);
    Click();
    Show(_locationPreview, false);
    Show(_homePreview, false);
    // The loading panel is switched off here and in Awake; HomePreviewOn and LocationPreviewOn do
    // not change it.
    Show(_downloadingPreview, false);
}

void MenuPreview::HomePreviewOn() {
    Click();
    Show(_homePreview, true);
    ReklamScript::BannerGoster();
    Show(_locationPreview, false);
    Show(_settingsPreview, false);
    Show(_buyWeaponPreview, false);
}

void MenuPreview::Exit() {
    Click();
    // Saving comes before quitting so that a failed write can still cancel the exit.
    if (!SaveLoad::SavePlayerPreferences()) return;
    Engine::Application::Quit();
}

// The second argument serves the log line alone: it names the button whose link is empty. Nothing
// is opened in that case.
void MenuPreview::OpenStoreLink(const std::string& url, const char* what) {
    if (url.empty()) {
        Engine::Log::Error(std::string("MenuPreview: no store link set for ") + what + ".");
        return;
    }
    Engine::Application::OpenURL(url);
}

void MenuPreview::RateUs() {
    Click();
    OpenStoreLink(rateUsURL, "RateUs");
}

void MenuPreview::MoreGames() {
    Click();
    OpenStoreLink(moreGamesURL, "MoreGames");
}

}  // namespace Harnvik
