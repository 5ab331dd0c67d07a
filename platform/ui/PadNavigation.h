#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/core/World.h"

namespace Engine {

class Selectable;

/// Menus with a game pad: the d-pad or the left stick moves the selection among the widgets a
/// player can reach (interactable Selectables on screen, not covered by another widget), A
/// presses the selected one (a Button clicks, a Toggle flips), left and right move a selected
/// Slider, B presses the screen's back button. Works only while the cursor is free: in play the
/// cursor is locked and the pad's buttons belong to the game. The selection is tinted
/// (Selectable::selectedColor) and framed (kFrameColor). Add it after the UI service, so
/// pointer clicks of the frame come first. The keyboard and mouse are not touched.
/// A and B act when they come up, as a click does, so the frame after a press that resumes the
/// game does not see the same press go down again in play; a release whose press was not seen
/// here (made in play, or while suspended) presses nothing.
class PadNavigation : public EngineService {
public:
    /// Names of the nodes B presses, in order of preference (the first one on screen wins).
    std::vector<std::string> backButtonNames{"BackButton", "Resume"};

    /// Held direction repeats after this delay, then at this interval (unscaled seconds).
    static constexpr float kRepeatDelay = 0.45f;
    static constexpr float kRepeatInterval = 0.15f;
    /// The stick counts as pushed from this deflection, released below kStickRelease.
    static constexpr float kStickPush = 0.5f;
    static constexpr float kStickRelease = 0.35f;
    /// The frame round the selection: pixels wide, and its colour.
    static constexpr float kFrameWidth = 3.0f;
    static constexpr Color kFrameColor{1.0f, 0.85f, 0.3f, 1.0f};

    /// The pad navigation of the current world, or nullptr.
    static PadNavigation* Current();

    void BeginFrame() override;
    /// Draws a frame round the selected widget, over the UI the UI service laid out this frame.
    void Render() override;

    /// The selected widget, or nullptr.
    Selectable* Selected() const { return _selected.Get(); }
    /// Selects a widget (nullptr clears the selection).
    void Select(Selectable* selectable);
    /// While suspended the pad moves and presses nothing (a screen waiting for the next button to
    /// bind it); a press that began while suspended presses nothing when it comes up later.
    void SetSuspended(bool suspended) { _suspended = suspended; }
    bool Suspended() const { return _suspended; }

private:
    enum class Direction { None, Up, Down, Left, Right };
    Direction ReadDirection();
    std::vector<Selectable*> Reachable() const;
    void Move(Direction direction, const std::vector<Selectable*>& reachable);
    void Activate();
    void Back(const std::vector<Selectable*>& reachable);

    Ref<Selectable> _selected;
    Direction _held = Direction::None;
    float _heldFor = 0.0f;
    float _nextRepeat = 0.0f;
    bool _armedA = false;  // A went down while the navigation listened
    bool _armedB = false;
    bool _suspended = false;
};

}  // namespace Engine
