/*
 * Keeps one kill counter per cause and compares their sum with the caller's total before each
 * increment.
 */
#include "game/enemies/KillTally.h"

namespace Harnvik {

int KillTally::_counts[3] = {0, 0, 0};

void KillTally::Record(KillCause cause, int deathtollAfter) {
    // Counts 2, 1, 0 with deathtollAfter 1: 3 is not 0, so all clear first.
    if (_counts[0] + _counts[1] + _counts[2] != deathtollAfter - 1) Reset();
    ++_counts[static_cast<int>(cause)];
}

int KillTally::Count(KillCause cause) { return _counts[static_cast<int>(cause)]; }

void KillTally::Reset() { _counts[0] = _counts[1] = _counts[2] = 0; }

}  // namespace Harnvik
