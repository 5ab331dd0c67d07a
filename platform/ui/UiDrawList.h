#pragma once

#include <memory>
#include <vector>

#include "platform/core/Vector.h"
#include "platform/render/Texture.h"

namespace Engine {

/// One textured, tinted screen rectangle. Pixels, origin at the lower left of the screen;
/// uv (0,0) is the lower left of the texture image as shown on screen. The rectangle min..max is
/// drawn turned by `rotation` about `pivot`.
struct UiQuad {
    Vector2 min;  // lower-left corner before the turn
    Vector2 max;  // upper-right corner before the turn
    Vector2 uvMin{0.0f, 0.0f};
    Vector2 uvMax{1.0f, 1.0f};
    Color color = Color::White();
    std::shared_ptr<const Texture> texture;  // nullptr: plain colour
    float rotation = 0.0f;                   // radians, counter-clockwise on screen
    Vector2 pivot;                           // the screen point it turns about

    /// Corner i (0 lower left, 1 lower right, 2 upper right, 3 upper left) on screen, turned.
    Vector2 Corner(int i) const;
};

/// What the UI wants on screen this frame, back to front. The UI service fills it after the
/// late frame ticks; the renderer draws it over the 3D frame.
struct UiDrawList {
    std::vector<UiQuad> quads;
    void Clear() { quads.clear(); }
    /// The list the renderer draws this frame (one per process; headless runs fill it too).
    static UiDrawList& Current();
};

}  // namespace Engine
