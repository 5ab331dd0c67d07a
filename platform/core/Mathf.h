/*
 * Gives scalar maths as static functions without shared state. The angle functions build on
 * Repeat: DeltaAngle wraps a difference with it, and LerpAngle and MoveTowardsAngle add that
 * difference to the starting angle, so their results can lie outside 0 to 360. SmoothDamp carries
 * state between calls in the velocity its caller passes by reference.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

/// Scalar helpers shared by gameplay and the engine. Angles are in degrees unless a name says
/// otherwise; linear blends clamp t to [0, 1].
struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Rad2Deg = 57.29578f;
    static constexpr float Deg2Rad = 0.017453292f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // The smallest positive float, not the rounding step near 1; added to an ordinary value it
    // changes nothing.
    static constexpr float Epsilon = 1.401298e-45f;

    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Ends 10 and 20 with v 15 give 0.5. Equal ends give 0, which avoids dividing by zero.
    static float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
    static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    static float Abs(float v) { return std::fabs(v); }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static float Sqrt(float v) { return std::sqrt(v); }
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    // The tolerance grows with the larger value, about 0.001 at 1000, and does not fall below
    // about 9.5e-7, so values near zero still compare.
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) <
               std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8.0f);
    }

    /// Wraps t into [0, length).
    static float Repeat(float t, float length) {
        // floor rounds down for negatives too: -30 over 360 gives -1, so the result is 330. Clamp
        // takes off rounding spill.
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    static float PingPong(float t, float length) {
        // For length 3 and t 4, t stays 4 within 6 and the result is 3 - 1 = 2.
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }

    /// Signed shortest difference from current to target, in [-180, 180].
    static float DeltaAngle(float current, float target) {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    /// Wraps an angle into [0, 360).
    static float NormalizeAngle360(float degrees) {
        float a = std::fmod(degrees, 360.0f);
        if (a < 0.0f) a += 360.0f;
        // A tiny negative angle plus 360 can round to 360 itself, which becomes 0 here.
        if (a >= 360.0f) a -= 360.0f;
        return a;
    }
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    static float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    // From 350 to 10 the difference is 20. A maxDelta of 5 gives 355, while 30 returns the target
    // 10 itself and not 370.
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        const float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }

    /// Critically damped approach of a number toward a target; velocity is kept by the caller.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                            float maxSpeed = Infinity);
};

inline float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                               float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x). A smoothTime of 0.5 gives omega 4, and a deltaTime of 0.25 then gives
    // x 1 and e about 0.368.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // A limited change pulls the working target nearer: maxSpeed 2 and smoothTime 0.5 allow 1, so
    // from 0 toward 10 it aims at 1.
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // Catches a step that passed the real target: the result lands on the target and the velocity
    // becomes 0.
    if ((original - current > 0.0f) == (result > original)) {
        result = original;
        velocity = deltaTime > 0.0f ? (result - original) / deltaTime : 0.0f;
    }
    return result;
}

}  // namespace Engine
