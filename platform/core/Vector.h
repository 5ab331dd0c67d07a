/*
 * Supplies the small value types for points, directions and colours, with their arithmetic and
 * geometric helpers. Operations take and return copies, apart from the compound assignments and
 * Normalize, which change the object, and SmoothDamp, which also updates the caller's velocity.
 * Lengths are built on SqrMagnitude, and the helpers compare squares where they can to put off the
 * square root. Near-zero lengths are caught before the divisions in Normalized, Angle and Project,
 * whereas the plain division operators have no such check.
 */
#pragma once

#include <cmath>

#include "platform/core/Mathf.h"

namespace Engine {

/// Two-component single-precision vector (screen points, UI sizes, stick values).
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }

    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector2 Normalized() const {
        const float m = Magnitude();
        // Too short a vector gives zero instead of dividing by almost nothing, so the result is
        // not always of unit length. (3, 4) has length 5 and gives (0.6, 0.8).
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.Magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = Mathf::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        const float sq = v.SqrMagnitude();
        // Comparing squares spares vectors within the limit a square root. (3, 4) with a limit of
        // 2 has 25 > 4 and becomes (1.2, 1.6). A zero vector with limit 0 fails the test and so is
        // never divided by its length.
        if (sq > maxLength * maxLength) {
            const float m = std::sqrt(sq);
            return {v.x / m * maxLength, v.y / m * maxLength};
        }
        return v;
    }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    /// Equal when the squared distance is below 1e-10.
    bool operator==(Vector2 o) const { return (*this - o).SqrMagnitude() < 1e-10f; }
    // Because of the tolerance, equality does not chain: x values 0, 0.000008 and 0.000016 match
    // their neighbours, but the first and last differ. A vector holding NaN is unequal even to
    // itself.
    bool operator!=(Vector2 o) const { return !(*this == o); }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

/// Three-component single-precision vector in metres: x right, y up, z forward.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    /// Unit vector in the same direction; a vector shorter than 1e-5 normalises to zero.
    Vector3 Normalized() const {
        const float m = Magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    void Normalize() { *this = Normalized(); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the arguments flips the sign. Cross(Up(), Forward()) gives
    // Right().
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) {
        return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.Magnitude();
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Works per component, so the result may equal neither input: (1, 5, 0) and (2, 3, 0) give (1,
    // 3, 0). When one component is NaN, fmin picks the other.
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }

    /// Linear blend with t clamped to [0, 1].
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // A t outside [0, 1] extrapolates along the line. At t = 1 rounding can leave the result
    // slightly off b.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
        const Vector3 d{target.x - current.x, target.y - current.y, target.z - current.z};
        const float sq = d.SqrMagnitude();
        // Returning the target itself makes arrival exact, and the zero test also prevents 0 / 0
        // below. A negative maxDistance skips the arrival test and moves away from the target.
        if (sq == 0.0f || (maxDistance >= 0.0f && sq <= maxDistance * maxDistance)) return target;
        const float m = std::sqrt(sq);
        // From the origin to (3, 4, 0) with maxDistance 1, m is 5 and the step is (0.6, 0.8, 0).
        return {current.x + d.x / m * maxDistance, current.y + d.y / m * maxDistance,
                current.z + d.z / m * maxDistance};
    }
    /// Angle between two vectors in degrees, in [0, 180]; 0 when either is (nearly) zero.
    static float Angle(Vector3 from, Vector3 to) {
        const float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // Rounding can push the cosine of parallel vectors just past 1, where acos would return
        // NaN.
        const float c = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
        return std::acos(c) * Mathf::Rad2Deg;
    }
    /// Angle from `from` to `to` in [-180, 180]; about +y, a turn to the right is positive.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        const float angle = Angle(from, to);
        // The axis only chooses the sign; the size is the full angle between the vectors, not one
        // measured in the plane across the axis. From Forward() to Right() about Up(), the cross
        // product is (0, 1, 0), s is 1 and the result is +90. When s is 0 the angle stays
        // positive.
        const float s = Dot(axis, Cross(from, to));
        return s < 0.0f ? -angle : angle;
    }
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        const float sq = onNormal.SqrMagnitude();
        if (sq < 1e-15f) return {};
        // Dividing by the squared length lets onNormal have any length. For v = (3, 4, 0) and
        // onNormal = (2, 0, 0), d is 6 / 4 = 1.5 and the result is (3, 0, 0).
        const float d = Dot(v, onNormal) / sq;
        return {onNormal.x * d, onNormal.y * d, onNormal.z * d};
    }
    // Removes the part of v along the normal. A near-zero normal projects to zero, so v comes back
    // unchanged.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
        const Vector3 p = Project(v, planeNormal);
        return {v.x - p.x, v.y - p.y, v.z - p.z};
    }
    // The normal must have unit length, since nothing here divides by it. Direction (1, -1, 0) on
    // normal (0, 1, 0) gives f = 2 and the result (1, 1, 0).
    static Vector3 Reflect(Vector3 direction, Vector3 normal) {
        const float f = -2.0f * Dot(normal, direction);
        return {f * normal.x + direction.x, f * normal.y + direction.y, f * normal.z + direction.z};
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        const float sq = v.SqrMagnitude();
        if (sq > maxLength * maxLength) {
            const float m = std::sqrt(sq);
            return {v.x / m * maxLength, v.y / m * maxLength, v.z / m * maxLength};
        }
        return v;
    }
    /// Critically damped approach toward target (no speed limit); `velocity` is the caller's.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                              float deltaTime);

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    // Any index other than 0 or 1 reads z, and the value is a copy that cannot be assigned
    // through.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    /// Equal when the squared distance is below 1e-10.
    bool operator==(Vector3 o) const { return (*this - o).SqrMagnitude() < 1e-10f; }
    bool operator!=(Vector3 o) const { return !(*this == o); }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Needs inline because the body sits in a header that several source files may include. The caller
// must keep one velocity per damped value and pass it back on every call, as it carries the motion
// between frames.
inline Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                                   float deltaTime) {
    // The floor avoids dividing by zero on the next line.
    smoothTime = std::fmax(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 change = current - target;
    const Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * e;
    Vector3 result = target + (change + temp) * e;
    // Stop on the target instead of passing it.
    if (Dot(target - current, result - target) > 0.0f) {
        result = target;
        // The result now equals the target, so the velocity becomes zero either way; the test on
        // deltaTime avoids 0 / 0.
        velocity = deltaTime > 0.0f ? (result - target) / deltaTime : Vector3{};
    }
    return result;
}

/// Four-component vector (homogeneous points, shader parameters).
struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

/// Linear RGBA colour, components in [0, 1].
struct Color {
    // Defaults to opaque white, unlike the vectors, which start at zero. The constructors do not
    // clamp components.
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static Color Lerp(Color a, Color b, float t) {
        t = Mathf::Clamp01(t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // Compares components exactly, without the tolerance the vectors use, so colours that differ
    // only by rounding are unequal.
    bool operator==(const Color&) const = default;
};

}  // namespace Engine
