#pragma once

#include <cmath>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"

// Inline quaternion helpers for the animation hot paths (posing runs many thousand times a frame).
namespace Engine::PoseMath {

/// q rotating v (same result as Quaternion::operator*).
inline Vector3 Rotate(const Quaternion& q, const Vector3& v) {
    const float tx = 2.0f * (q.y * v.z - q.z * v.y);
    const float ty = 2.0f * (q.z * v.x - q.x * v.z);
    const float tz = 2.0f * (q.x * v.y - q.y * v.x);
    return {v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
            v.z + q.w * tz + (q.x * ty - q.y * tx)};
}

/// Unit quaternion in the direction of q; the identity for a (near) zero q.
inline Quaternion Normalize(const Quaternion& q) {
    const float sq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (sq < 1e-24f) return Quaternion::Identity();
    const float inv = 1.0f / std::sqrt(sq);
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

/// Normalised linear blend through the shorter arc, t in [0, 1] (as Quaternion::Lerp).
inline Quaternion NLerp(const Quaternion& a, Quaternion b, float t) {
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize(
        {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

}  // namespace Engine::PoseMath
