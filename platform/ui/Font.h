#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Vector.h"
#include "platform/render/Texture.h"

namespace Engine {

/// A TrueType font kept in memory, rasterised on demand into one atlas texture per pixel size
/// (printable ASCII, Latin-1 and a few punctuation marks; other characters draw as '?').
class Font : public Asset {
public:
    /// One glyph at one pixel size. Offsets are in pixels from the pen on the baseline, y up.
    struct Glyph {
        Vector2 offsetMin;
        Vector2 offsetMax;
        Vector2 uvMin;  // uv (0,0) is the lower left of the atlas as shown
        Vector2 uvMax;
        float advance = 0.0f;
        bool visible = false;  // false for blanks (space)
    };
    /// The glyphs of one pixel size (the em size), sharing one atlas.
    struct Face {
        int pixelSize = 0;
        float ascent = 0.0f;   // pixels above the baseline
        float descent = 0.0f;  // pixels below it (negative)
        float lineGap = 0.0f;
        std::shared_ptr<Texture> atlas;
        std::unordered_map<char32_t, Glyph> glyphs;
        float LineHeight() const { return ascent - descent + lineGap; }
        /// The glyph of a character, or '?' for one the face lacks (never nullptr).
        const Glyph& Find(char32_t c) const;
    };

    Font();
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Reads a .ttf file; nullptr after one error line when it cannot be read or parsed.
    static std::shared_ptr<Font> LoadFile(const std::string& absolutePath);
    /// DejaVu Sans from content/fonts/, else from the system's fonts-dejavu-core folder; nullptr
    /// (after one error line, once) when neither exists. Loaded once per process.
    static std::shared_ptr<Font> Default();

    /// The face for an em size in pixels (clamped to 4..160), rasterised on first use.
    const Face& FaceAt(int pixelSize);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

/// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace Engine
