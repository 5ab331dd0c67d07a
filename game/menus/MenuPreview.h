#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Node;
class AudioSource;
}  // namespace Engine

namespace Harnvik {

/// Switches the menu scene between its five panels (home, settings, location preview, weapon
/// preview, loading) and serves the home panel's buttons. One panel group is visible at a time.
class MenuPreview : public Engine::Component {
public:
    Engine::Ref<Engine::Node> _homePreview;
    Engine::Ref<Engine::Node> _settingsPreview;
    Engine::Ref<Engine::Node> _locationPreview;
    Engine::Ref<Engine::Node> _buyWeaponPreview;
    Engine::Ref<Engine::Node> _downloadingPreview;
    Engine::Ref<Engine::AudioSource> _click;
    /// Store pages opened by RateUs and MoreGames: account settings, set in content.
    std::string rateUsURL;
    std::string moreGamesURL;

    static void Reflect(Engine::TypeBuilder<MenuPreview>& t);

    /// Location preview on, banner hidden, home and weapon preview off.
    void LocationPreviewOn();
    /// Home off, settings on.
    void SettingsPreviewOn();
    /// Weapon preview on; location preview, home and loading panel off.
    void BuyWeaponPreviewOn();
    /// Home on with the banner; location preview, settings and weapon preview off.
    void HomePreviewOn();
    /// Writes the settings and quits; a failed write keeps the game running.
    void Exit();
    /// Opens this game's store page.
    void RateUs();
    /// Opens the maker's page in the store.
    void MoreGames();

protected:
    /// Home on, settings off, loading off; weapon and location previews on so that their own
    /// before-first-frame setup runs (each hides itself at its end).
    void Awake() override;

private:
    void Click();
    void OpenStoreLink(const std::string& url, const char* what);
};

}  // namespace Harnvik
