/*
 * Enters fifteen component classes in the engine's registry, each under a text name equal to its
 * class name. It does nothing else, and the work happens when RegisterMenuTypes is called.
 */
#include "game/menus/MenuTypes.h"

#include "game/menus/BoughtWeaponPreview.h"
#include "game/menus/LevelPager.h"
#include "game/menus/LocationInformation.h"
#include "game/menus/LocationPreview.h"
#include "game/menus/LockUnlockButton.h"
#include "game/menus/MenuPreview.h"
#include "game/menus/PreviewTurntable.h"
#include "game/menus/ControlsScreen.h"
#include "game/menus/OptionsScreen.h"
#include "game/menus/SettingsPreview.h"
#include "game/menus/ShareManager.h"
#include "game/menus/SliderValueLabel.h"
#include "game/menus/SplashScreen.h"
#include "game/menus/SplashScreen1.h"
#include "game/menus/levelselectmanager.h"
#include "platform/core/Registry.h"

namespace Harnvik {

// A new component needs its header included above and a line here. The text name is independent of
// the C++ name, so renaming a class leaves its registered name unchanged until the string is
// edited too.
void RegisterMenuTypes() {
    using Engine::Registry;
    Registry::Register<MenuPreview>("MenuPreview");
    Registry::Register<SettingsPreview>("SettingsPreview");
    Registry::Register<OptionsScreen>("OptionsScreen");
    Registry::Register<ControlsScreen>("ControlsScreen");
    Registry::Register<LocationInformation>("LocationInformation");
    Registry::Register<LocationPreview>("LocationPreview");
    Registry::Register<BoughtWeaponPreview>("BoughtWeaponPreview");
    Registry::Register<PreviewTurntable>("PreviewTurntable");
    Registry::Register<SliderValueLabel>("SliderValueLabel");
    Registry::Register<LevelPager>("LevelPager");
    Registry::Register<levelselectmanager>("levelselectmanager");
    // This class is declared outside the Harnvik namespace; the plain name still resolves because
    // lookup continues into the global scope.
    Registry::Register<LockUnlockButton>("LockUnlockButton");
    Registry::Register<SplashScreen>("SplashScreen");
    Registry::Register<SplashScreen1>("SplashScreen1");
    Registry::Register<ShareManager>("ShareManager");
}

}  // namespace Harnvik
