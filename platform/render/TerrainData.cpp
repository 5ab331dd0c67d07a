/*
 * Looks up heights and layer weights in flat row-by-row arrays. SampleHeight blends four HeightAt
 * results and scales them to metres; with no heights both return 0.
 */
#include "platform/render/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float TerrainData::HeightAt(int x, int z) const {
    // An array too short for the grid reads as height 0 rather than past its end.
    if (heightResolution <= 0 || heights.size() < static_cast<std::size_t>(heightResolution) *
                                                      static_cast<std::size_t>(heightResolution))
        return 0.0f;
    x = std::clamp(x, 0, heightResolution - 1);
    z = std::clamp(z, 0, heightResolution - 1);
    return heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(heightResolution) +
                   static_cast<std::size_t>(x)];
}

float TerrainData::SampleHeight(float localX, float localZ) const {
    if (heightResolution <= 1 || size.x <= 0.0f || size.z <= 0.0f) return HeightAt(0, 0) * size.y;
    const float cells = static_cast<float>(heightResolution - 1);
    // With 5 samples over 100 m there are 4 cells, so localX 30 gives gx 1.2: cell 1, a fifth of
    // the way across.
    const float gx = std::clamp(localX / size.x * cells, 0.0f, cells);
    const float gz = std::clamp(localZ / size.z * cells, 0.0f, cells);
    // Stops at the last cell so that x0 + 1 stays on the grid: at the far edge gx is 4, x0 is 3
    // and fx is 1, which lands on sample 4.
    const int x0 = std::min(static_cast<int>(gx), heightResolution - 2);
    const int z0 = std::min(static_cast<int>(gz), heightResolution - 2);
    const float fx = gx - static_cast<float>(x0);
    const float fz = gz - static_cast<float>(z0);
    const float near = HeightAt(x0, z0) + (HeightAt(x0 + 1, z0) - HeightAt(x0, z0)) * fx;
    const float far = HeightAt(x0, z0 + 1) + (HeightAt(x0 + 1, z0 + 1) - HeightAt(x0, z0 + 1)) * fx;
    return (near + (far - near) * fz) * size.y;
}

std::vector<float> TerrainData::GetAlphamap(int x, int z) const {
    const auto count = layers.size();
    if (count == 0 || x < 0 || z < 0 || x >= alphamapWidth || z >= alphamapHeight) return {};
    // The weights of one cell lie together: with 4 cells per row and 3 layers, cell (1, 2) starts
    // at (2 * 4 + 1) * 3 = 27 and ends at 29.
    const std::size_t first = (static_cast<std::size_t>(z) * static_cast<std::size_t>(alphamapWidth) +
                               static_cast<std::size_t>(x)) *
                              count;
    if (first + count > alphamaps.size()) return {};
    return {alphamaps.begin() + static_cast<std::ptrdiff_t>(first),
            alphamaps.begin() + static_cast<std::ptrdiff_t>(first + count)};
}

}  // namespace Engine
