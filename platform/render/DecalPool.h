#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Matrix4x4.h"
#include "platform/core/Object.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"
#include "platform/core/World.h"
#include "platform/render/Mesh.h"

namespace Engine {

class Node;

/// Marks left on surfaces (bullet holes, scorch): drawn by the renderer and nothing else. They
/// are not nodes, so they are not part of the world's state, draw on no random stream and cost
/// the simulation nothing. A mark rides the node it was left on (it moves with a door or a car)
/// and is gone with that node, so a new level starts clean. Small and large marks keep a ring
/// each, bounded by the quality: a mark beyond the bound takes the place of the oldest.
class DecalPool : public EngineService {
public:
    enum class Size { Small, Large };

    /// One mark. Its mesh lies flat in the xz plane facing +y and is 1 m across; it is drawn
    /// `diameter` metres across, opaque, in its vertex colours times `color`.
    struct Decal {
        std::shared_ptr<Mesh> mesh;
        Color color = Color::White();
        Ref<Node> surface;
        bool anchored = false;  // false: fixed in the world
        Vector3 localPosition;  // in the surface's frame, scale left out (world when not anchored)
        Quaternion localRotation;
        float diameter = 0.1f;
        float expires = 0.0f;  // Time::SinceStart when it goes; 0: when its place is taken
        /// 0 to Layers - 1: one more than the highest of the marks of its ring it overlaps when
        /// it was left (wrapping), so the renderer can lift a newer mark over an older one.
        int layer = 0;
    };
    static constexpr int Layers = 8;

    /// Marks per ring at each quality (RenderQuality order: low, medium, high).
    static constexpr int SmallCapacity[3] = {32, 96, 192};
    static constexpr int LargeCapacity[3] = {4, 8, 16};

    DecalPool();

    /// The pool of `world`, added when it has none.
    static DecalPool& Ensure(World& world);

    /// Leaves a mark at `point` lying on the surface whose outward normal is `normal`, turned
    /// `spinDegrees` about it, riding `surface` (nullptr: fixed in the world). `lifetime` <= 0:
    /// it stays until its place is taken. A missing mesh, a zero normal or a diameter <= 0 leaves
    /// nothing.
    void Add(Size size, std::shared_ptr<Mesh> mesh, Color color, Node* surface, Vector3 point, Vector3 normal,
             float spinDegrees, float diameter, float lifetime = 0.0f);

    /// Sets both bounds; a smaller bound drops the oldest marks.
    void SetCapacity(int small, int large);
    /// The bounds of the quality (0 low, 1 medium, 2 high; clamped).
    void SetQuality(int quality);
    int Capacity(Size size) const { return _rings[Index(size)].capacity; }

    /// One mark as it is drawn now: its mesh and colour and its placement (1 m across scaled to
    /// its diameter, on the surface where that is now).
    struct Placed {
        const Decal* decal;
        Matrix4x4 model;
        Vector3 centre;
        float radius;
    };
    /// Every mark still shown: its surface still exists and it has not expired at `now`.
    void Collect(float now, std::vector<Placed>& out) const;
    /// Marks held in a ring (shown or not), at most its capacity.
    int Count(Size size) const { return static_cast<int>(_rings[Index(size)].items.size()); }
    void Clear();

private:
    struct Ring {
        std::vector<Decal> items;
        std::size_t next = 0;  // the oldest, once the ring is full
        int capacity = 0;
    };
    static std::size_t Index(Size size) { return size == Size::Small ? 0u : 1u; }
    static void Resize(Ring& ring, int capacity);

    Ring _rings[2];
};

}  // namespace Engine
