#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Vector.h"

namespace Engine {

/// An RGBA8 image kept on the CPU; the renderer uploads it when `Version` changes.
/// Loaded from PNG/JPEG in content, or made in code (generated patterns, the font atlas).
class Texture : public Asset {
public:
    Texture() = default;
    Texture(int width, int height, Color fill = Color::White());

    int Width() const { return _width; }
    int Height() const { return _height; }
    /// Row-major RGBA8, the first row at the top of the image.
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    std::vector<std::uint8_t>& MutablePixels() {
        ++_version;
        return _pixels;
    }
    void Resize(int width, int height);
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    /// Bumped by every change; the renderer re-uploads when it differs from what it has.
    std::uint64_t Version() const { return _version; }
    bool Repeat() const { return _repeat; }
    void SetRepeat(bool repeat) { _repeat = repeat; }
    /// Decodes an image file (PNG, JPEG, ...); nullptr after one error line on failure.
    static std::shared_ptr<Texture> LoadFile(const std::string& absolutePath);

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _pixels;
    std::uint64_t _version = 1;
    bool _repeat = true;
};

}  // namespace Engine
