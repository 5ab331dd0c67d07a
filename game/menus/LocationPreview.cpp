/*
 * Shows one location at a time and steps through the list with wrapping arrows. Start draws the
 * first entry and hides the panel; NextLocation and PreviousLocation move the shared index and
 * then call Redraw, which shows the chosen node and its description. OnValidate may leave empty
 * references in the list, so Redraw tests an entry before using it.
 */
#include "game/menus/LocationPreview.h"

#include "game/menus/LocationInformation.h"
#include "game/menus/MenuPreview.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/ui/Text.h"

namespace Harnvik {

void LocationPreview::Reflect(Engine::TypeBuilder<LocationPreview>& t) {
    t.Field("_locations", &LocationPreview::_locations)
        .Field("_locationInformationText", &LocationPreview::_locationInformationText)
        .Field("_previousButton", &LocationPreview::_previousButton)
        .Field("_nextButton", &LocationPreview::_nextButton)
        .Field("_click", &LocationPreview::_click)
        .Field("_menuScript", &LocationPreview::_menuScript)
        .State("_currentLocation", &LocationPreview::_currentLocation)
        .Method("NextLocation", &LocationPreview::NextLocation)
        .Method("PreviousLocation", &LocationPreview::PreviousLocation)
        .Method("ShowBuyWeaponPreview", &LocationPreview::ShowBuyWeaponPreview);
}

void LocationPreview::OnValidate() {
    for (std::size_t i = 0; i < _locations.size(); ++i) {
        if (_locations[i] && !_locations[i]->GetComponent<LocationInformation>()) {
            Engine::Log::Error("LocationPreview: Location element " + std::to_string(i) +
                               " does not have LocationInformation script.");
            // The entry is emptied, not erased, so the loop index stays right and the other
            // locations keep their positions.
            _locations[i].Reset();
        }
    }
}

void LocationPreview::Start() {
    _currentLocation = 0;
    Redraw();
    GetNode().SetActive(false);
}

void LocationPreview::Redraw() {
    // The lookup below indexes the list with _currentLocation, so an empty list has to leave here.
    if (_locations.empty()) {
        Engine::Log::Error("LocationPreview: has no locations to show.");
        return;
    }
    // Hiding the whole list, not just the location shown before, gives a correct result even if
    // several nodes were left active in the scene.
    for (auto& location : _locations)
        if (location) location->SetActive(false);
    if (Engine::Node* current = _locations[static_cast<std::size_t>(_currentLocation)].Get()) {
        current->SetActive(true);
        if (auto* info = current->GetComponent<LocationInformation>()) {
            if (Engine::Node* image = info->AvailableSceneImage()) image->SetActive(true);
            if (_locationInformationText) _locationInformationText->text = info->Information();
        }
    }
    if (_previousButton) _previousButton->SetActive(true);
    if (_nextButton) _nextButton->SetActive(true);
    const int last = static_cast<int>(_locations.size()) - 1;
    // The first location hides the previous arrow and the last hides the next one. With a single
    // location the first branch applies, because index 0 is tested first.
    if (_currentLocation == 0) {
        if (_previousButton) _previousButton->SetActive(false);
    } else if (_currentLocation == last) {
        if (_nextButton) _nextButton->SetActive(false);
    }
}

void LocationPreview::NextLocation() {
    const int count = static_cast<int>(_locations.size());
    if (count == 0) return;
    // With three locations, index 2 goes to 0.
    _currentLocation = _currentLocation + 1 >= count ? 0 : _currentLocation + 1;
    Redraw();
    Click();
}

void LocationPreview::PreviousLocation() {
    const int count = static_cast<int>(_locations.size());
    // Without this exit an empty list would set the index to count - 1 = -1.
    if (count == 0) return;
    _currentLocation = _currentLocation - 1 < 0 ? count - 1 : _currentLocation - 1;
    Redraw();
    Click();
}

void LocationPreview::ShowBuyWeaponPreview() {
    Click();
    // The menu plays its own click sound in this call, in addition to the one above.
    if (_menuScript) _menuScript->BuyWeaponPreviewOn();
}

void LocationPreview::Click() {
    if (_click) _click->Play();
}

}  // namespace Harnvik
