#pragma once

#include <memory>

#include "platform/core/Asset.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/render/Texture.h"

namespace Engine {

/// How a surface looks: a colour that tints the main texture, tiled and offset over the mesh's
/// uv, lit by the scene's light and ambient. Used inline on a renderer or shared as an asset
/// (content/materials/*.json: {"color": [r, g, b, a], "mainTexture": "textures/x.png",
/// "tiling": [x, y], "offset": [x, y]}).
class Material : public Asset {
public:
    /// Tints the texture (or is the surface's colour without one); alpha is kept but opaque
    /// meshes are not blended.
    Color color = Color::White();
    /// nullptr: plain colour.
    std::shared_ptr<Texture> mainTexture;
    /// Repeats of the texture over the mesh's uv range.
    Vector2 mainTextureScale{1.0f, 1.0f};
    Vector2 mainTextureOffset{0.0f, 0.0f};

    /// Designer fields: color, mainTexture (a path), tiling, offset.
    static void Reflect(TypeBuilder<Material>& t);
};

}  // namespace Engine
