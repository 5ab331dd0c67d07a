#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/render/TerrainData.h"

namespace Engine {

/// Draws a height field with splat-weighted texture layers (up to four are drawn) from its
/// node's position; rotation and scale of the node are ignored. Gameplay reads heights and
/// layer weights through `terrainData`.
class Terrain : public Component {
public:
    /// nullptr: nothing is drawn.
    std::shared_ptr<TerrainData> terrainData;
    /// Hills shade what lies behind them.
    bool castShadows = true;

    /// Designer fields: terrainData (a path), castShadows.
    static void Reflect(TypeBuilder<Terrain>& t);
    /// The first enabled terrain in an active node of the current world, or nullptr.
    static Terrain* Active();

    /// World position of the terrain's corner (its node's position).
    Vector3 GetPosition() const;
    /// World height of the surface below a world point (clamped to the terrain's edges).
    float SampleHeight(Vector3 worldPosition) const;

protected:
    void OnValidate() override;
};

}  // namespace Engine
