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
/// "tiling": [x, y], "offset": [x, y], "worldTile": metres, "emission": strength}).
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
    /// Above 0: the texture is laid over each face of the mesh in metres, one repeat per
    /// `worldTile` metres along the two axes the face spans (its node's scale included), and the
    /// mesh's uv is not used; so a wall of any size shows bricks of one size. Tiling and offset
    /// still apply on top. Meant for boxes; 0: the mesh's uv.
    float worldTile = 0.0f;
    /// Light of its own, added to what the surface reflects: its colour (times the texture) at
    /// this strength, whatever the sun and shadow (tracers, flashes, embers). 0: none.
    float emission = 0.0f;

    /// Designer fields: color, mainTexture (a path), tiling, offset, worldTile, emission.
    static void Reflect(TypeBuilder<Material>& t);
};

}  // namespace Engine
