#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace Engine {

/// Draws a mesh at its node's placement with a material. Content names the mesh by path:
/// "primitive:cube" (sphere, capsule, cylinder, plane, quad).
class MeshRenderer : public Component {
public:
    /// nullptr or an empty mesh: nothing is drawn.
    std::shared_ptr<Mesh> mesh;
    /// The material used when `sharedMaterial` is empty.
    Material material;
    /// A material asset shared by many renderers; when set it wins over `material`.
    std::shared_ptr<Material> sharedMaterial;
    /// Drawn into the sun's shadow map.
    bool castShadows = true;
    /// Darkened where the sun's shadow falls on it.
    bool receiveShadows = true;
    /// Skinning (set by code, e.g. a rig; not a designer field): when not empty and the mesh has
    /// `bones`, each vertex is drawn at the placement of bones[mesh->bones[v]] and this renderer's
    /// own node is not used. A removed or inactive bone hides its vertices. One renderer (one
    /// cull test, one instance) draws a whole jointed figure.
    std::vector<Ref<Node>> bones;
    /// A coarser mesh of the same shape, over the same bones (set by code, e.g. a rig): drawn
    /// into the shadow map, and in view once the bounds' centre is more than `lodDistance` metres
    /// from the camera. nullptr: `mesh` everywhere.
    std::shared_ptr<Mesh> lodMesh;
    float lodDistance = 30.0f;
    /// Baked ambient occlusion: how much of the sky's light reaches each corner of the mesh's
    /// bounds (-0.5..0.5 on each axis), 0 to 1, blended across the mesh; corner i lies at +x when
    /// i & 1, +z when i & 2, +y when i & 4. Anything but 8 values: none (all 1).
    std::vector<float> cornerOcclusion;

    MeshRenderer() = default;
    ~MeshRenderer() override;
    /// Designer fields: mesh (a path), material (a record), sharedMaterial (a path), castShadows,
    /// receiveShadows, cornerOcclusion.
    static void Reflect(TypeBuilder<MeshRenderer>& t);

    /// The material this renderer draws with (the shared one when set).
    const Material& GetMaterial() const { return sharedMaterial ? *sharedMaterial : material; }
    /// The main texture of that material (footstep surfaces compare it), or nullptr.
    const std::shared_ptr<Texture>& MainTexture() const { return GetMaterial().mainTexture; }

    /// Engine-internal: the enabled renderers in active nodes (any world), in no set order.
    static const std::vector<MeshRenderer*>& ActiveRenderers();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Unlist();
    std::size_t _slot = SIZE_MAX;
};

}  // namespace Engine
