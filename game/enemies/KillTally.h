#pragma once

namespace Harnvik {

/// What ended an enemy.
enum class KillCause : int { Bullet = 0, Grenade = 1, Car = 2 };

/// How the kills of the running level were made, beside the game manager's `deathtoll`. The
/// tally restarts whenever the kill count does: a kill that finds the other counts out of step
/// with `deathtoll` (a new level, a replay) clears them first, so they always sum to it.
class KillTally {
public:
    /// Counts one kill; `deathtollAfter` is the kill count including this one.
    static void Record(KillCause cause, int deathtollAfter);
    static int Count(KillCause cause);
    static void Reset();

private:
    static int _counts[3];
};

}  // namespace Harnvik
