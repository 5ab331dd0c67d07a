#pragma once

#include <memory>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Vector.h"
#include "platform/render/Texture.h"

namespace Engine {

/// A height field with painted texture layers. Heights are normalised (0..1 of `size.y`) on a
/// square grid of `heightResolution` samples per side covering `size.x` by `size.z` metres from
/// the terrain node's position; the splat map holds, per cell, one weight per layer (summing to 1).
/// The renderer draws it, the physics collides with it, gameplay reads the weights (footsteps).
class TerrainData : public Asset {
public:
    struct Layer {
        std::shared_ptr<Texture> texture;
        Vector2 tileSize{4.0f, 4.0f};
    };

    int heightResolution = 0;
    Vector3 size{100.0f, 10.0f, 100.0f};
    std::vector<float> heights;  // heightResolution * heightResolution, row z, column x
    int alphamapWidth = 0;
    int alphamapHeight = 0;
    std::vector<Layer> layers;
    std::vector<float> alphamaps;  // alphamapHeight * alphamapWidth * layers.size(), row z, column x

    /// Height in metres above the terrain's origin at local (x, z), bilinear; clamped to the edges.
    float SampleHeight(float localX, float localZ) const;
    /// Normalised height sample at grid (x, z), clamped to the grid.
    float HeightAt(int x, int z) const;
    /// The layer weights of one splat cell; empty when out of range.
    std::vector<float> GetAlphamap(int x, int z) const;
    int AlphamapLayers() const { return static_cast<int>(layers.size()); }
    std::uint64_t version = 1;
};

}  // namespace Engine
