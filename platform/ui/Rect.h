#pragma once

#include "platform/core/Vector.h"

namespace Engine {

/// An axis-aligned rectangle: lower-left corner (x, y) and a size, y up. Contains() takes the
/// lower and left edges and leaves out the upper and right ones, so touching rectangles never
/// both contain a point.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    /// The rectangle between two corners, in any order.
    static Rect MinMax(Vector2 a, Vector2 b) {
        const float x0 = std::fmin(a.x, b.x);
        const float y0 = std::fmin(a.y, b.y);
        return {x0, y0, std::fmax(a.x, b.x) - x0, std::fmax(a.y, b.y) - y0};
    }

    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

}  // namespace Engine
