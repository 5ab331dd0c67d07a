#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawList.h"

namespace Engine {

/// Base of the visible widgets (Image, Text). A graphic draws while its component is enabled
/// and its node active; with raycastTarget it also takes the pointer over its rectangle (even
/// when fully transparent, so invisible touch areas work), which stops widgets below it.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    /// Appends this graphic's quads for a placement, back to front; `tint` multiplies `color`
    /// (a button's pressed or disabled look).
    virtual void Populate(const RectPlacement& placement, Color tint, std::vector<UiQuad>& out) const = 0;

    /// The node's RectTransform, or nullptr when it has none (it then fills its parent).
    RectTransform* GetRectTransform() const;

protected:
    template <class T>
    static void ReflectGraphic(TypeBuilder<T>& t) {
        t.template Field<Color>("color", &T::color).template Field<bool>("raycastTarget", &T::raycastTarget);
    }
};

/// Component-wise product of two colours.
inline Color MultiplyColor(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace Engine
