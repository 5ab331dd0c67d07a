/*
 * Loads a TrueType file and turns it, one pixel size at a time, into an atlas texture with the
 * metrics needed to place each character. LoadFile keeps the bytes and the parsed font info
 * together in Impl; FaceAt rasterises from them when a size is first asked for and stores the face
 * there. DecodeUtf8 supplies the code points that Face::Find looks up. The face cache has no lock,
 * so calls to FaceAt on one font must not overlap.
 */
#include "platform/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/core/Log.h"

namespace Engine {
namespace {

constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 160;
constexpr int kMaxAtlasSize = 4096;
constexpr const char* kSystemDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Punctuation beyond Latin-1 that game texts use (dashes, quotes, bullet, ellipsis, euro, U+FFFD).
const int kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C,
                                0x201D, 0x2022, 0x2026, 0x20AC, 0xFFFD};

}  // namespace

// `info` points into `data` and does not copy it, so `data` must stay unchanged once
// stbtt_InitFont has run. Faces are held by pointer and not erased, so a reference from FaceAt
// lasts as long as the font.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    std::map<int, std::unique_ptr<Face>> faces;
};

Font::Font() : _impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

const Font::Glyph& Font::Face::Find(char32_t c) const {
    auto it = glyphs.find(c);
    if (it == glyphs.end()) it = glyphs.find(U'?');
    // A face whose atlas failed has no glyphs, not even '?'. The static blank gives the returned
    // reference something lasting to refer to.
    static const Glyph kNone{};
    return it == glyphs.end() ? kNone : it->second;
}

std::shared_ptr<Font> Font::LoadFile(const std::string& absolutePath) {
    // Opening at the end makes tellg report the file's length; the stream is moved back to the
    // start before reading.
    std::ifstream in(absolutePath, std::ios::binary | std::ios::ate);
    const std::streamoff length = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    auto font = std::make_shared<Font>();
    auto& data = font->_impl->data;
    if (length > 0) {
        data.resize(static_cast<std::size_t>(length));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(data.data()), length);
    }
    // A failed open, an empty file and a short read all end here, since a short read also sets the
    // stream's fail state.
    if (!in || length <= 0) {
        Log::Error("Font: cannot read '" + absolutePath + "'");
        return nullptr;
    }
    // A font collection holds several fonts in one file; index 0 picks the first, and a plain .ttf
    // gives offset 0.
    const int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->_impl->info, data.data(), offset)) {
        Log::Error("Font: '" + absolutePath + "' is not a TrueType font");
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failure is logged once and later calls return null without
        // touching the disk.
        tried = true;
        std::error_code ec;
        const std::string content = Assets::ContentPath("fonts/DejaVuSans.ttf");
        const std::string path = std::filesystem::exists(content, ec) ? content : std::string(kSystemDejaVu);
        if (std::filesystem::exists(path, ec)) {
            font = LoadFile(path);
            if (font) font->SetPath("fonts/DejaVuSans.ttf");
        } else {
            Log::Error("Font: DejaVu Sans is in neither " + content + " nor " + kSystemDejaVu +
                       " (install fonts-dejavu-core); text will not be drawn");
        }
    }
    return font;
}

const Font::Face& Font::FaceAt(int pixelSize) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    // The face is stored before its atlas is built. If packing fails, later calls get the same
    // face back, with its metrics but no glyphs, and do not try again.
    auto& slot = _impl->faces[pixelSize];
    if (slot) return *slot;
    slot = std::make_unique<Face>();
    Face& face = *slot;
    face.pixelSize = pixelSize;
    const stbtt_fontinfo& info = _impl->info;
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    face.ascent = static_cast<float>(ascent) * scale;
    face.descent = static_cast<float>(descent) * scale;
    face.lineGap = static_cast<float>(lineGap) * scale;

    std::vector<int> codepoints;
    for (int c = 32; c <= 126; ++c) codepoints.push_back(c);
    // Codes 127 to 159 are control characters with nothing to draw, hence the gap between the two
    // ranges.
    for (int c = 160; c <= 255; ++c) codepoints.push_back(c);
    codepoints.insert(codepoints.end(), std::begin(kExtraCodepoints), std::end(kExtraCodepoints));
    std::vector<stbtt_packedchar> packed(codepoints.size());
    stbtt_pack_range range{};
    // STBTT_POINT_SIZE marks the size as an em size, matching the scale used for the metrics
    // above. A plain number would mean the height from ascent to descent, and glyphs and line
    // metrics would disagree.
    range.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = static_cast<int>(codepoints.size());
    range.chardata_for_range = packed.data();

    // Grow the atlas until every glyph fits (a 24 px face fits in 256 x 256).
    std::vector<unsigned char> coverage;
    int size = 128;
    bool done = false;
    while (!done && size <= kMaxAtlasSize) {
        size *= 2;
        coverage.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
        stbtt_pack_context pack{};
        // Stride 0 means tightly packed rows. The one pixel of padding keeps neighbouring glyphs
        // from bleeding into each other when the texture is filtered.
        if (!stbtt_PackBegin(&pack, coverage.data(), size, size, 0, 1, nullptr)) break;
        stbtt_PackSetOversampling(&pack, 1, 1);
        done = stbtt_PackFontRanges(&pack, _impl->data.data(), 0, &range, 1) != 0;
        stbtt_PackEnd(&pack);
    }
    if (!done) {
        Log::Error("Font: glyphs of size " + std::to_string(pixelSize) + " do not fit an atlas");
        return face;
    }

    auto atlas = std::make_shared<Texture>(size, size, Color(1.0f, 1.0f, 1.0f, 0.0f));
    auto& pixels = atlas->MutablePixels();
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        // The colour is white everywhere and alpha alone carries the shape, so blended edges do
        // not pick up a dark fringe.
        pixels[i * 4 + 0] = 255;
        pixels[i * 4 + 1] = 255;
        pixels[i * 4 + 2] = 255;
        pixels[i * 4 + 3] = coverage[i];
    }
    atlas->SetRepeat(false);
    atlas->SetPath(Path() + "@" + std::to_string(pixelSize));
    face.atlas = atlas;

    const float inv = 1.0f / static_cast<float>(size);
    for (std::size_t i = 0; i < codepoints.size(); ++i) {
        const stbtt_packedchar& pc = packed[i];
        Glyph g;
        g.advance = pc.xadvance;
        g.visible = pc.x1 > pc.x0 && pc.y1 > pc.y0;
        // The packer measures y downwards from the baseline, so both values change sign and swap
        // roles: yoff = -18 and yoff2 = 4 give a bottom of -4 and a top of 18.
        g.offsetMin = {pc.xoff, -pc.yoff2};
        g.offsetMax = {pc.xoff2, -pc.yoff};
        // Atlas rows run top down; uv v runs bottom up.
        g.uvMin = {static_cast<float>(pc.x0) * inv, 1.0f - static_cast<float>(pc.y1) * inv};
        // In a 256 pixel atlas a box from y0 = 64 to y1 = 96 gets v from 0.625 to 0.75.
        g.uvMax = {static_cast<float>(pc.x1) * inv, 1.0f - static_cast<float>(pc.y0) * inv};
        face.glyphs[static_cast<char32_t>(codepoints[i])] = g;
    }
    return face;
}

std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is always enough room.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= n || (s[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80) {
                ok = false;
            } else {
                // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC,
                // the euro sign.
                cp = (cp << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3F);
            }
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Only the lead byte is skipped, so the bytes after it are read afresh: C3 41 gives
            // U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace Engine
