#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

/// The root of a screen-space overlay UI: its rectangle is the screen's safe area (the whole
/// screen unless a notch or system bar takes edges away, see Screen::SafeAreaInsets), divided by
/// the scale of a CanvasScaler on the same node; the scale follows the whole screen's size. Canvases draw in
/// ascending sort order (equal orders in scene order), so a higher order is on top and receives the pointer
/// first. A Canvas below another Canvas is laid out as an ordinary rectangle and draws with its root. A
/// disabled root Canvas hides its whole tree.
class Canvas : public Component {
public:
    int sortOrder = 0;

    static void Reflect(TypeBuilder<Canvas>& t);

    /// True when no ancestor node carries a Canvas.
    bool IsRootCanvas() const;
    /// Screen pixels per UI unit (the scaler's factor, or 1 without a scaler).
    float ScaleFactor() const;
    /// The screen placement of a root canvas: pivot at the safe area's centre, size safe area /
    /// scale.
    RectPlacement ScreenPlacement() const;
    /// The safe area in screen pixels (origin lower left) for a screen of `screen` pixels: the
    /// insets taken off, each pair cut back so at least half the screen remains.
    static Rect SafeArea(Vector2 screen);
};

enum class CanvasScaleMode {
    /// One UI unit is `scaleFactor` pixels whatever the screen.
    ConstantPixelSize,
    /// The layout is made for `referenceResolution` and scales with the screen.
    ScaleWithScreenSize,
};

/// Scales a canvas's UI units to the screen. With ScaleWithScreenSize the factor blends, in
/// log space, screen width / reference width (match 0) and screen height / reference height
/// (match 1), so a 1280x720 layout fills a 2560x1440 screen at factor 2.
class CanvasScaler : public Component {
public:
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.0f;

    static void Reflect(TypeBuilder<CanvasScaler>& t);

    /// The factor for a screen of this size (1 for a degenerate reference or screen).
    float ComputeScaleFactor(Vector2 screenSize) const;

protected:
    void OnValidate() override;
};

}  // namespace Engine
