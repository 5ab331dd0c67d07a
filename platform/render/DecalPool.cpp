/*
 * Keeps two bounded rings of surface marks and works out where each mark lies now. Add stores a
 * mark's pose relative to its surface, and Collect applies the surface's current pose to it, so
 * both must treat rotation, position and the left-out scale alike. Expired marks and marks on
 * vanished surfaces are skipped by Collect but keep their slot until they are overwritten, resized
 * away or cleared. Quality picks the two capacities, and the constructor starts at medium so that
 * Add has room at once.
 */
#include "platform/render/DecalPool.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Node.h"
#include "platform/core/Time.h"

namespace Engine {

DecalPool::DecalPool() { SetQuality(1); }

DecalPool& DecalPool::Ensure(World& world) { return world.EnsureService<DecalPool>(); }

void DecalPool::Add(Size size, std::shared_ptr<Mesh> mesh, Color color, Node* surface, Vector3 point,
                    Vector3 normal, float spinDegrees, float diameter, float lifetime) {
    if (!mesh || mesh->indices.empty() || !(diameter > 0.0f) || normal.SqrMagnitude() < 1e-12f) return;
    Ring& ring = _rings[Index(size)];
    if (ring.capacity <= 0) return;
    // The right-hand factor acts first: the mark spins about +y while flat, then tilts from +y to
    // the normal.
    const Quaternion onSurface = Quaternion::FromToRotation(Vector3::Up(), normal.Normalized()) *
                                 Quaternion::AngleAxis(spinDegrees, Vector3::Up());
    Decal decal;
    decal.mesh = std::move(mesh);
    decal.color = color;
    decal.diameter = diameter;
    decal.expires = lifetime > 0.0f ? Time::SinceStart() + lifetime : 0.0f;
    if (surface) {
        const Quaternion inverse = surface->Rotation().Inverse();
        decal.surface = surface;
        decal.anchored = true;
        decal.localPosition = inverse * (point - surface->Position());
        decal.localRotation = inverse * onSurface;
    } else {
        decal.localPosition = point;
        decal.localRotation = onSurface;
    }
    // Over older marks it overlaps: one layer above the highest of them.
    int above = -1;
    for (const Decal& other : ring.items) {
        const Node* otherSurface = other.surface.Get();
        if (other.anchored != decal.anchored || (other.anchored && otherSurface != surface)) continue;
        const Vector3 otherAt =
            other.anchored ? otherSurface->Position() + otherSurface->Rotation() * other.localPosition
                           : other.localPosition;
        // Marks are treated as circles: two of 0.1 m and 0.3 m overlap when their centres are
        // closer than 0.2 m.
        if (Vector3::Distance(point, otherAt) < 0.5f * (decal.diameter + other.diameter))
            above = std::max(above, other.layer);
    }
    // With 8 layers, a mark left over one on layer 7 wraps to layer 0.
    decal.layer = (above + 1) % Layers;
    if (static_cast<int>(ring.items.size()) < ring.capacity) {
        ring.items.push_back(std::move(decal));
        return;
    }
    ring.items[ring.next] = std::move(decal);
    // Only a full ring gets here, so next is the oldest mark both before and after this step.
    ring.next = (ring.next + 1) % ring.items.size();
}

void DecalPool::Resize(Ring& ring, int capacity) {
    capacity = std::max(0, capacity);
    if (capacity == ring.capacity) return;
    // Oldest first, then keep the newest `capacity`.
    std::rotate(ring.items.begin(), ring.items.begin() + static_cast<std::ptrdiff_t>(ring.next),
                ring.items.end());
    // The rotation put the oldest mark at index 0, which fits both a ring that is still full and
    // one that now has room to append.
    ring.next = 0;
    if (static_cast<int>(ring.items.size()) > capacity)
        ring.items.erase(ring.items.begin(), ring.items.end() - static_cast<std::ptrdiff_t>(capacity));
    ring.capacity = capacity;
}

void DecalPool::SetCapacity(int small, int large) {
    Resize(_rings[0], small);
    Resize(_rings[1], large);
}

void DecalPool::SetQuality(int quality) {
    const int q = std::clamp(quality, 0, 2);
    SetCapacity(SmallCapacity[q], LargeCapacity[q]);
}

void DecalPool::Collect(float now, std::vector<Placed>& out) const {
    for (const Ring& ring : _rings)
        for (const Decal& d : ring.items) {
            if (d.expires > 0.0f && now >= d.expires) continue;
            Vector3 position = d.localPosition;
            Quaternion rotation = d.localRotation;
            if (d.anchored) {
                const Node* surface = d.surface.Get();
                if (!surface || !surface->ActiveInHierarchy()) continue;
                const Quaternion turn = surface->Rotation();
                position = surface->Position() + turn * position;
                rotation = turn * rotation;
            }
            // The entry points into the ring, so a later Add, resize or Clear can change or
            // invalidate it; use the list before then.
            out.push_back({&d, Matrix4x4::TRS(position, rotation, Vector3::One() * d.diameter), position,
                           d.diameter * 0.5f});
        }
}

void DecalPool::Clear() {
    for (Ring& ring : _rings) {
        ring.items.clear();
        ring.next = 0;
    }
}

}  // namespace Engine
