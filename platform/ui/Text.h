#pragma once

#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace Engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A line or block of text in its rectangle. `fontSize` is the em size in UI units (scaled by
/// the canvas); lines break at '\n' and, with `wrap`, between words that would pass the right
/// edge (a single word wider than the rectangle overflows). Text that does not fit vertically
/// overflows; nothing is clipped. Without a font set, DejaVu Sans is used.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;
    std::shared_ptr<Font> font;

    static void Reflect(TypeBuilder<Text>& t);
    void Populate(const RectPlacement& placement, Color tint, std::vector<UiQuad>& out) const override;
    /// Width of the widest line in UI units, unwrapped (0 when no font can be loaded).
    float PreferredWidth() const;

protected:
    void OnValidate() override;
};

}  // namespace Engine
