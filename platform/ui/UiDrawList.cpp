/*
 * Computes the turned corners of a quad and owns the shared draw list.
 */
#include "platform/ui/UiDrawList.h"

#include <cmath>

namespace Engine {

Vector2 UiQuad::Corner(int i) const {
    const Vector2 p{i == 1 || i == 2 ? max.x : min.x, i >= 2 ? max.y : min.y};
    if (rotation == 0.0f) return p;
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    // About pivot (0,0), a quarter turn takes (1,0) to (0,1).
    const Vector2 d = p - pivot;
    return {pivot.x + c * d.x - s * d.y, pivot.y + s * d.x + c * d.y};
}

UiDrawList& UiDrawList::Current() {
    static UiDrawList list;
    return list;
}

}  // namespace Engine
