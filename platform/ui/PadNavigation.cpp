/*
 * Runs menu selection from the pad once a frame, then frames the selected widget. BeginFrame turns
 * pad state into at most one direction step plus A and B releases, and gathers the reachable
 * widgets only when one of these occurred. That list then serves the selection check, the move and
 * the back button in turn. The held direction, its timer and the two armed flags carry over
 * between frames, and a locked cursor or suspension clears the direction and flags.
 */
#include "platform/ui/PadNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Cursor.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiService.h"

namespace Engine {

namespace {

// A node counts as under itself; a null node, as when a raycast hits nothing, is under nothing.
bool IsUnder(const Node* node, const Node* ancestor) {
    for (; node; node = node->Parent())
        if (node == ancestor) return true;
    return false;
}

Vector2 CentreOf(const Selectable& s) { return PlacementOf(s.NodePtr()).ScreenRect().Center(); }

Vector2 Unit(int dx, int dy) { return {static_cast<float>(dx), static_cast<float>(dy)}; }

}  // namespace

// The old widget is cleared before the new one is set, so selecting the same widget again leaves
// it marked as selected.
void PadNavigation::Select(Selectable* selectable) {
    if (Selectable* old = _selected.Get()) old->SetSelected(false);
    _selected = selectable;
    if (selectable) selectable->SetSelected(true);
}

// Returns a direction on the frame it changes and again on each repeat, otherwise None. The d-pad
// is read first, and the stick counts only when no d-pad button is held.
PadNavigation::Direction PadNavigation::ReadDirection() {
    Direction now = Direction::None;
    if (Input::GetPadButton(PadButton::DPadUp))
        now = Direction::Up;
    else if (Input::GetPadButton(PadButton::DPadDown))
        now = Direction::Down;
    else if (Input::GetPadButton(PadButton::DPadLeft))
        now = Direction::Left;
    else if (Input::GetPadButton(PadButton::DPadRight))
        now = Direction::Right;
    if (now == Direction::None) {
        const float x = Input::GetPadAxis(PadAxis::LeftX);
        const float y = Input::GetPadAxis(PadAxis::LeftY);
        // A stick already counted as pushed keeps counting until it falls below the release mark.
        const float push = _held != Direction::None ? kStickRelease : kStickPush;
        if (std::fabs(x) >= push || std::fabs(y) >= push) {
            // An exact diagonal counts as vertical: (0.6, 0.6) reads as Up.
            if (std::fabs(y) >= std::fabs(x))
                now = y > 0.0f ? Direction::Up : Direction::Down;
            else
                now = x > 0.0f ? Direction::Right : Direction::Left;
        }
    }
    // Unscaled time keeps repeats going when game time is slowed or stopped; the cap keeps one
    // long frame from using up the whole delay.
    const float dt = std::min(Time::UnscaledDeltaTime(), Time::MaximumDeltaTime());
    if (now != _held) {
        _held = now;
        _heldFor = 0.0f;
        _nextRepeat = kRepeatDelay;
        return now;
    }
    if (now == Direction::None) return now;
    _heldFor += dt;
    if (_heldFor < _nextRepeat) return Direction::None;
    // The threshold advances from its old value, not from the time reached, so repeats fall due at
    // 0.45, 0.60, 0.75 seconds without drifting.
    _nextRepeat += kRepeatInterval;
    return now;
}

// Empty when there is no UI service or world. Each candidate is tested with a raycast at its
// centre, so a widget whose centre is covered is left out even if its edges show.
std::vector<Selectable*> PadNavigation::Reachable() const {
    std::vector<Selectable*> out;
    const UiService* ui = UiService::Current();
    World* world = World::CurrentOrNull();
    if (!ui || !world) return out;
    for (Selectable* s : world->FindComponents<Selectable>()) {
        if (!s->IsInteractable() || !s->NodePtr()) continue;
        const RectPlacement place = PlacementOf(s->NodePtr());
        if (!place.valid) continue;
        // Only what a pointer could press: the topmost widget at its centre is itself or its part.
        if (!IsUnder(ui->Raycast(place.ScreenRect().Center()), s->NodePtr())) continue;
        out.push_back(s);
    }
    return out;
}

// Handles three cases in order: nothing selected yet, a slider taking left or right as a value
// change, and a search for the best neighbour. When nothing lies that way the selection stays.
void PadNavigation::Move(Direction direction, const std::vector<Selectable*>& reachable) {
    Selectable* current = _selected.Get();
    if (!current) {
        // The first move selects the widget at the top (then the left) of the screen.
        Selectable* best = nullptr;
        Vector2 bestAt;
        for (Selectable* s : reachable) {
            const Vector2 c = CentreOf(*s);
            // Centres within half a pixel in height count as one row. With (300, 500) held as
            // best, (100, 500.2) wins because it is further left, not because it is higher.
            if (!best || c.y > bestAt.y + 0.5f || (std::fabs(c.y - bestAt.y) <= 0.5f && c.x < bestAt.x)) {
                best = s;
                bestAt = c;
            }
        }
        Select(best);
        return;
    }
    if (auto* slider = dynamic_cast<Slider*>(current);
        slider && (direction == Direction::Left || direction == Direction::Right)) {
        const float range = slider->MaxValue() - slider->MinValue();
        // A slider from 0 to 10 moves by 0.5 a step, or by 1 with whole numbers. Up and down fall
        // through to the search, so the player can leave the slider.
        const float step = slider->WholeNumbers() ? 1.0f : range / 20.0f;
        slider->SetValue(slider->Value() + (direction == Direction::Right ? step : -step));
        return;
    }
    const Vector2 dir = direction == Direction::Up     ? Unit(0, 1)
                        : direction == Direction::Down ? Unit(0, -1)
                        : direction == Direction::Left ? Unit(-1, 0)
                                                       : Unit(1, 0);
    const Vector2 from = CentreOf(*current);
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Selectable* s : reachable) {
        if (s == current) continue;
        const Vector2 c = CentreOf(*s);
        // The projection on the direction gives the distance ahead; the cross product below gives
        // the sideways offset. Going right from (0, 0), a widget at (100, 40) scores 100 + 2 * 40
        // = 180 and loses to one at (150, 0), which scores 150.
        const float along = (c.x - from.x) * dir.x + (c.y - from.y) * dir.y;
        if (along <= 1.0f) continue;  // not that way
        const float across = std::fabs((c.x - from.x) * dir.y - (c.y - from.y) * dir.x);
        // Nearest in the direction, with a sideways offset costing more than distance ahead.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    if (best) Select(best);
}

// Other selectables, such as sliders, do nothing on A.
void PadNavigation::Activate() {
    Selectable* s = _selected.Get();
    if (!s) return;
    if (auto* button = dynamic_cast<Button*>(s))
        button->Press();
    else if (auto* toggle = dynamic_cast<Toggle*>(s))
        toggle->SetIsOn(!toggle->IsOn());
}

// The names form the outer loop, so an earlier name wins wherever its button stands in the list.
// One release presses at most one button.
void PadNavigation::Back(const std::vector<Selectable*>& reachable) {
    for (const std::string& name : backButtonNames)
        for (Selectable* s : reachable)
            if (auto* button = dynamic_cast<Button*>(s); button && s->NodePtr()->Name() == name) {
                button->Press();
                return;
            }
}

void PadNavigation::BeginFrame() {
    const bool locked = Cursor::LockState() == CursorLockMode::Locked;
    // This runs before the suspension test, so a widget that stops being interactable loses its
    // selection even while suspended.
    if (_selected && (!_selected->IsInteractable() || locked)) Select(nullptr);
    if (locked || _suspended) {
        // The pad is the game's, or a screen takes its next button: forget held presses, so
        // their releases later press nothing.
        _held = Direction::None;
        _armedA = _armedB = false;
        return;
    }
    const Direction direction = ReadDirection();
    // A and B act when they come up, and only for a press seen here.
    if (Input::GetPadButtonDown(PadButton::A)) _armedA = true;
    if (Input::GetPadButtonDown(PadButton::B)) _armedB = true;
    // Arming comes before this test, so a press and release reported in the same frame still
    // count.
    const bool press = _armedA && Input::GetPadButtonUp(PadButton::A);
    const bool back = _armedB && Input::GetPadButtonUp(PadButton::B);
    if (press) _armedA = false;
    if (back) _armedB = false;
    // Idle frames stop here and skip the raycasts of Reachable.
    if (direction == Direction::None && !press && !back) return;
    const std::vector<Selectable*> reachable = Reachable();
    // A selection that went off screen (its panel closed, another one on top) is dropped.
    if (_selected && std::find(reachable.begin(), reachable.end(), _selected.Get()) == reachable.end())
        Select(nullptr);
    // The move comes before the press, so when both fall in one frame A acts on the newly selected
    // widget.
    if (direction != Direction::None) Move(direction, reachable);
    if (press) {
        if (_selected)
            Activate();
        else
            Move(Direction::Down, reachable);  // A with nothing selected selects the first widget
    }
    if (back) Back(reachable);
}

PadNavigation* PadNavigation::Current() {
    World* world = World::CurrentOrNull();
    return world ? world->GetService<PadNavigation>() : nullptr;
}

// Placement is worked out afresh here, so the frame follows a widget that moved. A selection with
// no valid placement draws nothing.
void PadNavigation::Render() {
    const Selectable* s = _selected.Get();
    if (!s || !s->NodePtr()) return;
    const RectPlacement place = PlacementOf(s->NodePtr());
    if (!place.valid) return;
    const Rect r = place.ScreenRect();
    const float w = kFrameWidth;
    auto bar = [](Vector2 min, Vector2 max) {
        UiQuad q;
        q.min = min;
        q.max = max;
        q.color = kFrameColor;
        return q;
    };
    auto& quads = UiDrawList::Current().quads;
    // The lower and upper bars run past both sides to fill the corners, and the side bars span
    // only the height, so none overlap. For a 100 by 20 rectangle at (10, 10) this bar runs from
    // (7, 7) to (113, 10).
    quads.push_back(bar({r.x - w, r.y - w}, {r.x + r.width + w, r.y}));                        // below
    quads.push_back(bar({r.x - w, r.y + r.height}, {r.x + r.width + w, r.y + r.height + w}));  // above
    quads.push_back(bar({r.x - w, r.y}, {r.x, r.y + r.height}));                               // left
    quads.push_back(bar({r.x + r.width, r.y}, {r.x + r.width + w, r.y + r.height}));           // right
}

}  // namespace Engine
