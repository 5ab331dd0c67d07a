/*
 * Lays UTF-8 text out as one textured quad per visible glyph. Populate picks a font face for the
 * size on screen, breaks the decoded text into lines and walks a pen along each baseline.
 * PreferredWidth shares the line breaking but neither wraps nor places anything. Lines are
 * measured in face pixels, and the factor k converts them to the wanted size.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Node.h"

namespace Engine {
namespace {

struct Line {
    std::u32string chars;
    float width = 0.0f;  // in face pixels
};

float Width(const Font::Face& face, const std::u32string& s) {
    float w = 0.0f;
    for (char32_t c : s) w += face.Find(c).advance;
    return w;
}

// Breaks at '\n' and, when maxWidth > 0, greedily between words (runs of spaces are kept
// inside a line and dropped where the line breaks).
std::vector<Line> BreakLines(const Font::Face& face, const std::u32string& text, float maxWidth) {
    std::vector<Line> lines;
    std::size_t start = 0;
    // The <= gives empty text one empty line and text ending in '\n' a last empty one, so the
    // result has at least one line and Populate can subtract 1 from its size.
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        Line line;
        std::size_t i = start;
        while (i < end) {
            // Each pass takes a run of spaces i..j and the word j..k behind it; either may be
            // empty.
            std::size_t j = i;
            while (j < end && text[j] == U' ') ++j;
            std::size_t k = j;
            while (k < end && text[k] != U' ') ++k;
            const std::u32string spaces = text.substr(i, j - i);
            const std::u32string word = text.substr(j, k - j);
            const float sw = Width(face, spaces);
            const float ww = Width(face, word);
            // An empty line accepts a word of whatever width, so an overlong word overflows. The
            // 0.01 absorbs float error. With maxWidth 100, a line of 60, a space of 5 and a word
            // of 40 make 105, so the word starts a new line of width 40.
            if (maxWidth > 0.0f && !line.chars.empty() && line.width + sw + ww > maxWidth + 0.01f) {
                lines.push_back(std::move(line));
                line = Line{word, ww};
            } else {
                line.chars += spaces;
                line.chars += word;
                line.width += sw + ww;
            }
            i = k;
        }
        lines.push_back(std::move(line));
        // Skips the '\n'; after the last line this is size + 1, which ends the loop.
        start = end + 1;
    }
    return lines;
}

// Column and Row rely on TextAnchor listing three columns per row, top row first: MiddleRight is
// 5, so column 2 and row 1.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

}  // namespace

void Text::Reflect(TypeBuilder<Text>& t) {
    ReflectGraphic(t);
    t.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("font", &Text::font);
}

void Text::OnValidate() {
    if (fontSize < 1) {
        Log::Error("Text on '" + (NodePtr() ? NodePtr()->Path() : std::string()) + "': fontSize " +
                   std::to_string(fontSize) + " must be at least 1; using 14");
        fontSize = 14;
    }
}

void Text::Populate(const RectPlacement& placement, Color tint, std::vector<UiQuad>& out) const {
    const Color c = MultiplyColor(color, tint);
    if (text.empty() || c.a <= 0.0f || fontSize < 1) return;
    const std::shared_ptr<Font> f = font ? font : Font::Default();
    if (!f) return;
    // Glyphs are requested at their size on screen: fontSize 14 at scale 1.5 asks for 21 pixels.
    const float wanted = static_cast<float>(fontSize) * std::fabs(placement.scale.y);
    const int px = static_cast<int>(std::lround(wanted));
    if (px < 1) return;
    const Font::Face& face = f->FaceAt(px);
    if (!face.atlas) return;
    // Beyond the largest rasterised size the glyphs are stretched.
    const float k = wanted / static_cast<float>(face.pixelSize);
    // Positions snap to whole pixels only when the stretch is under 2 percent. A wanted 21.3 on a
    // 21 pixel face gives 1.014 and snaps; 13.4 on a 13 pixel face gives 1.031 and does not.
    const bool snap = std::fabs(k - 1.0f) < 0.02f;
    const Rect r = placement.ScreenRect();

    // The rectangle is in screen pixels and BreakLines works in face pixels, hence the division by
    // k.
    const std::vector<Line> lines = BreakLines(face, DecodeUtf8(text), wrap ? r.width / k : 0.0f);
    const float lineHeight = face.LineHeight() * lineSpacing * k;
    // The first line counts from ascent to descent and each further one adds lineHeight: ascent
    // 11, descent -3, line height 16 and three lines at k = 1 make 14 + 32 = 46.
    const float blockHeight =
        (face.ascent - face.descent) * k + lineHeight * static_cast<float>(lines.size() - 1);
    float top = r.YMax();
    if (Row(alignment) == 1) top = r.Center().y + blockHeight * 0.5f;
    if (Row(alignment) == 2) top = r.YMin() + blockHeight;
    const float firstBaseline = top - face.ascent * k;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        float baseline = firstBaseline - lineHeight * static_cast<float>(i);
        float pen = r.x;
        if (Column(alignment) == 1) pen = r.Center().x - line.width * k * 0.5f;
        if (Column(alignment) == 2) pen = r.XMax() - line.width * k;
        if (snap) {
            baseline = std::round(baseline);
            pen = std::round(pen);
        }
        for (char32_t ch : line.chars) {
            const Font::Glyph& g = face.Find(ch);
            if (g.visible) {
                // Only the drawn position is rounded. The pen keeps its fraction, so rounding
                // errors do not add up along the line.
                const float x = snap ? std::round(pen) : pen;
                UiQuad q;
                q.min = {x + g.offsetMin.x * k, baseline + g.offsetMin.y * k};
                q.max = {x + g.offsetMax.x * k, baseline + g.offsetMax.y * k};
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                q.color = c;
                q.texture = face.atlas;
                out.push_back(std::move(q));
            }
            pen += g.advance * k;
        }
    }
}

float Text::PreferredWidth() const {
    const std::shared_ptr<Font> f = font ? font : Font::Default();
    if (!f || fontSize < 1 || text.empty()) return 0.0f;
    const Font::Face& face = f->FaceAt(fontSize);
    // Brings the width back to fontSize when the face was rasterised at another size.
    const float k = static_cast<float>(fontSize) / static_cast<float>(face.pixelSize);
    float widest = 0.0f;
    for (const Line& line : BreakLines(face, DecodeUtf8(text), 0.0f))
        widest = std::fmax(widest, line.width * k);
    return widest;
}

}  // namespace Engine
