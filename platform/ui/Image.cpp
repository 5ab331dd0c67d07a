/*
 * Turns an image's settings into at most one quad appended to the caller's list. The rectangle is
 * fitted to the sprite's shape before the fill cuts it, so a partial fill is a share of the fitted
 * picture. Validation repairs the fill amount, and drawing clamps it again because the field is
 * public.
 */
#include "platform/ui/Image.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"

namespace Engine {

void Image::Reflect(TypeBuilder<Image>& t) {
    ReflectGraphic(t);
    t.Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect);
}

void Image::OnValidate() {
    if (!std::isfinite(fillAmount) || fillAmount < 0.0f || fillAmount > 1.0f) {
        Log::Error("Image on '" + (NodePtr() ? NodePtr()->Path() : std::string()) +
                   "': fillAmount must be in 0..1; clamped");
        // Clamping suits only finite values: 1.5 becomes 1 and -0.2 becomes 0, while NaN or
        // infinity falls back to a full image.
        fillAmount = std::isfinite(fillAmount) ? Mathf::Clamp01(fillAmount) : 1.0f;
    }
}

void Image::Populate(const RectPlacement& placement, Color tint, std::vector<UiQuad>& out) const {
    UiQuad q;
    q.color = MultiplyColor(color, tint);
    if (q.color.a <= 0.0f) return;
    Rect r = placement.ScreenRect();
    if (preserveAspect && sprite && sprite->Width() > 0 && sprite->Height() > 0 && r.width > 0 &&
        r.height > 0) {
        const float aspect = static_cast<float>(sprite->Width()) / static_cast<float>(sprite->Height());
        const Vector2 c = r.Center();
        // A square sprite in a 200 by 100 rectangle has 2 > 1, so the width shrinks to 100.
        if (r.width / r.height > aspect) {
            r.width = r.height * aspect;
        } else {
            r.height = r.width / aspect;
        }
        r.x = c.x - r.width * 0.5f;
        r.y = c.y - r.height * 0.5f;
    }
    q.min = r.Min();
    q.max = r.Max();
    const float fill = Mathf::Clamp01(fillAmount);
    if (type == ImageType::FilledHorizontal) {
        q.max.x = r.x + r.width * fill;
        // Cutting the texture coordinate by the same share crops the sprite instead of squeezing
        // it.
        q.uvMax.x = fill;
    } else if (type == ImageType::FilledVertical) {
        q.max.y = r.y + r.height * fill;
        q.uvMax.y = fill;
    }
    if (q.max.x <= q.min.x || q.max.y <= q.min.y) return;
    q.texture = sprite;
    out.push_back(std::move(q));
}

}  // namespace Engine
