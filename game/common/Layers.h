#pragma once

namespace Harnvik {

/// Names of physics layers the scenes must use.
struct Layers {
    static constexpr const char* Player = "Player";
    /// An enemy's damage zones.
    static constexpr const char* Enemy = "Enemy";
    /// An enemy's root node.
    static constexpr const char* EnemyBase = "EnemyBase";
    /// A car's root node.
    static constexpr const char* Vehicle = "Vehicle";
};

}  // namespace Harnvik
