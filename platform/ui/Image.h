#pragma once

#include <memory>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace Engine {

enum class ImageType {
    /// The sprite stretched over the rectangle.
    Simple,
    /// Only the left `fillAmount` of the rectangle (and of the sprite) is drawn: bars.
    FilledHorizontal,
    /// Only the lower `fillAmount` is drawn.
    FilledVertical,
};

/// A tinted rectangle, textured with `sprite` when set (a plain colour quad without one).
class Image : public Graphic {
public:
    std::shared_ptr<Texture> sprite;
    ImageType type = ImageType::Simple;
    /// 0..1, used by the filled types.
    float fillAmount = 1.0f;
    /// Fits the sprite inside the rectangle with its own aspect ratio, centred.
    bool preserveAspect = false;

    static void Reflect(TypeBuilder<Image>& t);
    void Populate(const RectPlacement& placement, Color tint, std::vector<UiQuad>& out) const override;

protected:
    void OnValidate() override;
};

}  // namespace Engine
