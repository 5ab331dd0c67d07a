#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class AudioSource;
class Node;
class Text;
}  // namespace Engine

namespace Harnvik {

class MenuPreview;

/// Pages through the designer's locations, one visible at a time, with wrapping arrows; its
/// button leads on to the weapon preview.
class LocationPreview : public Engine::Component {
public:
    /// Location nodes, each carrying a LocationInformation.
    std::vector<Engine::Ref<Engine::Node>> _locations;
    Engine::Ref<Engine::Text> _locationInformationText;
    Engine::Ref<Engine::Node> _previousButton;
    Engine::Ref<Engine::Node> _nextButton;
    Engine::Ref<Engine::AudioSource> _click;
    Engine::Ref<MenuPreview> _menuScript;
    int _currentLocation = 0;

    static void Reflect(Engine::TypeBuilder<LocationPreview>& t);

    /// Next (wrapping to the first past the last), redraw, click.
    void NextLocation();
    /// Previous (wrapping to the last below the first), redraw, click.
    void PreviousLocation();
    /// Click, then the weapon preview.
    void ShowBuyWeaponPreview();

protected:
    /// The first location is drawn, then the panel hides itself.
    void Start() override;
    /// Clears entries without a LocationInformation, one error line each.
    void OnValidate() override;

private:
    void Redraw();
    void Click();
};

}  // namespace Harnvik
