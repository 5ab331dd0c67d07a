/*
 * Builds projection matrices and tests boxes against the clip volume they describe. A matrix from
 * Perspective or Orthographic, multiplied by a view matrix, goes to Frustum::FromClip, and
 * TransformBounds supplies the centre and half extents that both intersection tests take. Nothing
 * here keeps state.
 */
#include "platform/render/RenderMath.h"

#include <cmath>

#include "platform/core/Mathf.h"

namespace Engine::RenderMath {

Matrix4x4 Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane) {
    const float f = 1.0f / std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    Matrix4x4 p;
    p.m.fill(0.0f);
    p.At(0, 0) = f / aspect;
    p.At(1, 1) = f;
    // With near 1 and far 3 the two depth entries are 2 and -3: z = 1 becomes -1, and z = 3
    // becomes 3, which is 1 after the division by w.
    p.At(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
    p.At(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    p.At(3, 2) = 1.0f;  // w = distance along +z
    return p;
}

Matrix4x4 Orthographic(float halfWidth, float halfHeight, float nearZ, float farZ) {
    // Relies on the default matrix being the identity, so w stays 1.
    Matrix4x4 p;
    p.At(0, 0) = 1.0f / halfWidth;
    p.At(1, 1) = 1.0f / halfHeight;
    p.At(2, 2) = 2.0f / (farZ - nearZ);
    p.At(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return p;
}

Frustum Frustum::FromClip(const Matrix4x4& c) {
    auto row = [&](int r) { return Vector4{c.At(r, 0), c.At(r, 1), c.At(r, 2), c.At(r, 3)}; };
    auto add = [](Vector4 a, Vector4 b, float s) {
        return Vector4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
    };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum out;
    // Inside clip space -w <= x <= w, so row 3 plus or minus an axis row is non-negative there.
    // The planes stay unnormalised, as the tests use only signs.
    out.planes = {add(r3, r0, 1),  add(r3, r0, -1), add(r3, r1, 1),
                  add(r3, r1, -1), add(r3, r2, 1),  add(r3, r2, -1)};
    return out;
}

bool Frustum::Intersects(Vector3 centre, Vector3 extents) const {
    for (const Vector4& p : planes) {
        const float distance = p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w;
        // How far the box extends along the plane's normal, in the same unnormalised scale as
        // `distance`.
        const float reach =
            std::fabs(p.x) * extents.x + std::fabs(p.y) * extents.y + std::fabs(p.z) * extents.z;
        if (distance + reach < 0.0f) return false;
    }
    return true;
}

bool Frustum::IntersectsSwept(Vector3 centre, Vector3 extents, Vector3 direction) const {
    for (const Vector4& p : planes) {
        // Moving toward the inside of this plane, the box gets there sooner or later.
        if (p.x * direction.x + p.y * direction.y + p.z * direction.z > 0.0f) continue;
        const float distance = p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w;
        const float reach =
            std::fabs(p.x) * extents.x + std::fabs(p.y) * extents.y + std::fabs(p.z) * extents.z;
        if (distance + reach < 0.0f) return false;
    }
    return true;
}

void TransformBounds(const Matrix4x4& m, Vector3 localMin, Vector3 localMax, Vector3& centre,
                     Vector3& extents) {
    const Vector3 c = (localMin + localMax) * 0.5f;
    const Vector3 e = (localMax - localMin) * 0.5f;
    centre = m.MultiplyPoint3x4(c);
    // Absolute entries add up the axes' shares: a cube of half size 1 turned 45 degrees about y
    // gets a half width of about 1.41.
    extents = {std::fabs(m.At(0, 0)) * e.x + std::fabs(m.At(0, 1)) * e.y + std::fabs(m.At(0, 2)) * e.z,
               std::fabs(m.At(1, 0)) * e.x + std::fabs(m.At(1, 1)) * e.y + std::fabs(m.At(1, 2)) * e.z,
               std::fabs(m.At(2, 0)) * e.x + std::fabs(m.At(2, 1)) * e.y + std::fabs(m.At(2, 2)) * e.z};
}

}  // namespace Engine::RenderMath
