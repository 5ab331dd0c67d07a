/*
 * Holds an image as four bytes per pixel and converts to and from float colours on access. Pixel
 * writes raise a version number, by which a reader can tell that its copy is out of date. LoadFile
 * fills a texture through the same Resize and MutablePixels that other code can use.
 */
#include "platform/render/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"

namespace Engine {
namespace {
// Clamps before scaling so that the cast cannot wrap: 1.5 becomes 255, and 0.5 gives 127.5, which
// rounds to 128.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Texture::Texture(int width, int height, Color fill) {
    Resize(width, height);
    const std::uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t i = 0; i < _pixels.size(); ++i) _pixels[i] = px[i % 4];
}

// Old pixels are not carried over: the whole buffer restarts as transparent black, even when the
// size is unchanged.
void Texture::Resize(int width, int height) {
    _width = std::max(0, width);
    _height = std::max(0, height);
    _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4, 0);
    ++_version;
}

Color Texture::GetPixel(int x, int y) const {
    if (_width <= 0 || _height <= 0) return Color::Clear();
    // Reads outside the image take the nearest edge pixel, whereas SetPixel ignores writes there.
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    // Pixel (1, 2) of an image 4 wide starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
    return {_pixels[i] / 255.0f, _pixels[i + 1] / 255.0f, _pixels[i + 2] / 255.0f, _pixels[i + 3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
    _pixels[i] = ToByte(c.r);
    _pixels[i + 1] = ToByte(c.g);
    _pixels[i + 2] = ToByte(c.b);
    _pixels[i + 3] = ToByte(c.a);
    ++_version;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& absolutePath) {
    std::ifstream in(absolutePath, std::ios::binary);
    if (!in) {
        Log::Error("Texture: cannot open '" + absolutePath + "'");
        return nullptr;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0;
    int h = 0;
    int channels = 0;
    // stb decodes with the first row at the top, which is the order Pixels() promises.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        Log::Error("Texture: cannot decode '" + absolutePath + "' (" + (reason ? reason : "unknown format") +
                   ")");
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    // stb was asked for 4 channels, so w * h * 4 bytes come back whatever the file stores, which
    // is the size Resize allots.
    texture->Resize(w, h);
    std::copy(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4,
              texture->MutablePixels().begin());
    stbi_image_free(data);
    return texture;
}

}  // namespace Engine
