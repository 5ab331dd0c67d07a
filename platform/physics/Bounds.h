#pragma once

#include "platform/core/Vector.h"

namespace Engine {

/// An axis-aligned box in world space, given by its centre and half-extents.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    /// A box of full `size` around `centre`.
    Bounds(Vector3 centre, Vector3 size) : center(centre), extents(size * 0.5f) {}

    Vector3 Size() const { return extents * 2.0f; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    /// True when the point lies inside or on the box.
    bool Contains(Vector3 p) const {
        const Vector3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    /// True when the two boxes overlap or touch.
    bool Intersects(const Bounds& o) const {
        const Vector3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    /// Grows the box so it holds `p`.
    void Encapsulate(Vector3 p) {
        const Vector3 lo = Vector3::Min(Min(), p), hi = Vector3::Max(Max(), p);
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
};

}  // namespace Engine
