#include "app/MenuAutoplay.h"

#include <charconv>
#include <cmath>

#include "platform/ads/AdService.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/scenes/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/PadNavigation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Harnvik {
namespace {
/// Frames between two clicks, and after a scene has come in, so each screen is seen settled.
constexpr std::int64_t kSettleFrames = 30;
/// An ended level's panel stays up this long before the bot leaves it.
constexpr std::int64_t kEndPanelFrames = 90;

std::string LabelOf(const Engine::Node& node) {
    const auto* text = node.GetComponentInChildren<Engine::Text>();
    return text ? text->text : std::string();
}

/// The level of a button named "<anything>#<level>", or 0.
int LevelOf(const Engine::Node& node) {
    const std::string& name = node.Name();
    const auto hash = name.find('#');
    if (hash == std::string::npos) return 0;
    const auto end = name.find('#', hash + 1);
    const std::string piece =
        name.substr(hash + 1, end == std::string::npos ? std::string::npos : end - hash - 1);
    int level = 0;
    const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), level);
    return ec == std::errc() && ptr == piece.data() + piece.size() ? level : 0;
}
}  // namespace

MenuAutoplay::MenuAutoplay(Engine::InputService& input, bool touch, bool pad)
    : _input(input), _touch(touch), _pad(pad && !touch) {}

void MenuAutoplay::PadStep(Engine::Node& button) {
    auto* nav = Engine::World::Current().GetService<Engine::PadNavigation>();
    auto* target = button.GetComponent<Engine::Selectable>();
    if (!nav || !target) return;
    Engine::PadButton press = Engine::PadButton::DPadDown;  // nothing selected: the first widget
    if (const Engine::Selectable* at = nav->Selected(); at == target) {
        press = Engine::PadButton::A;
        ++_clicks;
        _lastClicked = LabelOf(button).empty() ? button.Name() : LabelOf(button);
    } else if (at && at->NodePtr()) {
        const Engine::Vector2 from = Engine::PlacementOf(at->NodePtr()).ScreenRect().Center();
        const Engine::Vector2 to = Engine::PlacementOf(&button).ScreenRect().Center();
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        // The longer way first: the pad menus pick the nearest widget along the pressed way.
        if (std::fabs(dx) > std::fabs(dy))
            press = dx > 0.0f ? Engine::PadButton::DPadRight : Engine::PadButton::DPadLeft;
        else
            press = dy > 0.0f ? Engine::PadButton::DPadUp : Engine::PadButton::DPadDown;
    }
    _input.Inject(Engine::InputEvent::PadDown(press));
    _padHeld = press;
    _buttonDown = true;
}

void MenuAutoplay::Press(bool down, Engine::Vector2 at) {
    if (_pad) {
        if (!down && _padHeld != Engine::PadButton::Count) _input.Inject(Engine::InputEvent::PadUp(_padHeld));
        _padHeld = Engine::PadButton::Count;
        return;
    }
    // A finger id of its own, clear of the level bot's fingers on the touch controls.
    constexpr int kFinger = 9;
    if (_touch) {
        using T = Engine::InputEvent::Type;
        if (down) _pressedAt = at;
        _input.Inject(Engine::InputEvent::TouchAt(down ? T::TouchBegan : T::TouchEnded, kFinger, _pressedAt));
        return;
    }
    if (down) _input.Inject(Engine::InputEvent::MousePositionAt(at));
    _input.Inject(down ? Engine::InputEvent::MouseDown(0) : Engine::InputEvent::MouseUp(0));
}

Engine::Node* MenuAutoplay::PickButton() const {
    if (auto* ads = Engine::AdService::Get())
        if (Engine::Node* close = ads->CloseButton()) return close;
    Engine::Node* mainMenu = nullptr;
    Engine::Node* level = nullptr;
    int highest = 0;
    Engine::Node* play = nullptr;
    for (Engine::Button* button : Engine::World::Current().FindComponents<Engine::Button>()) {
        Engine::Node& node = button->GetNode();
        if (!button->IsInteractable() || !node.ActiveInHierarchy()) continue;
        const std::string label = LabelOf(node);
        if (label == "Main menu") mainMenu = &node;
        if (const int n = LevelOf(node); n > highest) {
            highest = n;
            level = &node;
        }
        if (label == "Play") play = &node;
    }
    if (mainMenu) return mainMenu;
    if (level) return level;
    return play;
}

void MenuAutoplay::Click(Engine::Node& button) {
    if (_pad) {
        PadStep(button);
        return;
    }
    const auto* rect = button.GetComponent<Engine::RectTransform>();
    if (!rect) return;
    // The level bot may be holding the button to fire: let go first, or the press would land
    // where that press began.
    if (Engine::Input::GetMouseButton(0)) {
        _input.Inject(Engine::InputEvent::MouseUp(0));
        _nextAction = _frame + 2;
        return;
    }
    const Engine::Rect r = rect->GetWorldRect();
    const Engine::Vector2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    Press(true, centre);
    _buttonDown = true;
    ++_clicks;
    _lastClicked = LabelOf(button).empty() ? button.Name() : LabelOf(button);
}

void MenuAutoplay::EndFrame() {
    ++_frame;
    if (_buttonDown) {
        Press(false);
        _buttonDown = false;
        _nextAction = _frame + kSettleFrames;
        return;
    }
    const std::string& scene = Engine::SceneManager::Get().ActiveSceneName();
    if (scene != _scene) {
        _scene = scene;
        _nextAction = _frame + kSettleFrames;
        _mainMenuSeen = -1;
    }
    // A full-screen ad hides the game: it is closed at once, not after the usual pause.
    Engine::Node* close = Engine::AdService::Get() ? Engine::AdService::Get()->CloseButton() : nullptr;
    if (_frame < _nextAction && !close) return;
    Engine::Node* button = close ? close : PickButton();
    if (!button) {
        _mainMenuSeen = -1;
        return;
    }
    // A won or lost level's panel is shown for a moment before the bot leaves it.
    if (LabelOf(*button) == "Main menu") {
        if (_mainMenuSeen < 0) _mainMenuSeen = _frame;
        if (_frame - _mainMenuSeen < kEndPanelFrames) return;
    }
    Click(*button);
}

}  // namespace Harnvik
