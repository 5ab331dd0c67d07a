#pragma once

// Engine-internal: the matrices of the render boundary. Engine space is left-handed (x right,
// y up, z forward); these map a camera's or a light's own space (looking along +z) straight to
// OpenGL's clip space, whose normalised device space is left-handed too, so no mirror is
// involved and triangles wound clockwise seen from the front stay clockwise on screen.

#include <array>

#include "platform/core/Matrix4x4.h"
#include "platform/core/Vector.h"

namespace Engine::RenderMath {

/// Perspective: vertical field of view in degrees; depth maps near..far to -1..1.
Matrix4x4 Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane);
/// Orthographic box [-halfWidth, halfWidth] x [-halfHeight, halfHeight] x [nearZ, farZ].
Matrix4x4 Orthographic(float halfWidth, float halfHeight, float nearZ, float farZ);

/// The six planes of a clip matrix (world to clip); a point p is inside plane (a, b, c, d) when
/// a·p.x + b·p.y + c·p.z + d >= 0.
struct Frustum {
    std::array<Vector4, 6> planes;
    static Frustum FromClip(const Matrix4x4& worldToClip);
    /// False only when the box lies wholly outside one plane (a conservative test).
    bool Intersects(Vector3 centre, Vector3 extents) const;
    /// False only when the box, moved any distance along `direction`, stays wholly outside one
    /// plane: a caster whose shadow (cast along the light's direction) cannot fall inside.
    bool IntersectsSwept(Vector3 centre, Vector3 extents, Vector3 direction) const;
};

/// The world box around a local box transformed by `m`, as centre and half extents.
void TransformBounds(const Matrix4x4& m, Vector3 localMin, Vector3 localMax, Vector3& centre,
                     Vector3& extents);

}  // namespace Engine::RenderMath
