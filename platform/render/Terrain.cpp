/*
 * Places a height field in the world: samples come from the shared TerrainData and are shifted by
 * the node's position, while validation drops data whose arrays do not fit its sizes.
 */
#include "platform/render/Terrain.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Engine {

void Terrain::Reflect(TypeBuilder<Terrain>& t) {
    t.Field("terrainData", &Terrain::terrainData).Field("castShadows", &Terrain::castShadows);
}

Terrain* Terrain::Active() {
    World* world = World::CurrentOrNull();
    return world ? world->FindComponent<Terrain>() : nullptr;
}

Vector3 Terrain::GetPosition() const { return GetNode().Position(); }

float Terrain::SampleHeight(Vector3 worldPosition) const {
    const Vector3 origin = GetPosition();
    // Without data the surface counts as flat at the node's own height.
    if (!terrainData) return origin.y;
    return origin.y + terrainData->SampleHeight(worldPosition.x - origin.x, worldPosition.z - origin.z);
}

void Terrain::OnValidate() {
    if (!terrainData) return;
    const auto& d = *terrainData;
    // The max turns a negative resolution into a product of 0, so the cast of the negative factor
    // cannot demand a huge array.
    const auto samples = static_cast<std::size_t>(d.heightResolution) *
                         static_cast<std::size_t>(std::max(0, d.heightResolution));
    const auto weights = static_cast<std::size_t>(d.alphamapWidth) *
                         static_cast<std::size_t>(std::max(0, d.alphamapHeight)) * d.layers.size();
    if (d.heights.size() != samples || d.alphamaps.size() != weights) {
        Log::Error("Terrain: terrainData '" + d.Path() +
                   "' has arrays that do not match its sizes; not drawn");
        // Only this component lets go of the data; other holders keep theirs.
        terrainData.reset();
    }
}

}  // namespace Engine
