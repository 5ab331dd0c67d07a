// The kill counter's line: kills up to the goal as they are, kills past it as the goal, and the
// kills as they are when there is no goal.
#include <gtest/gtest.h>

#include "game/hud/KillCounter.h"

TEST(KillCounter, LineStopsAtTheGoal) {
    struct Case {
        int kills, goal;
        const char* line;
    };
    for (const Case& c : {Case{0, 2, "Enemies Killed:0/2"}, Case{1, 2, "Enemies Killed:1/2"},
                          Case{2, 2, "Enemies Killed:2/2"}, Case{3, 2, "Enemies Killed:2/2"},
                          Case{12, 10, "Enemies Killed:10/10"}, Case{0, 0, "Enemies Killed:0/0"},
                          Case{3, 0, "Enemies Killed:3/0"}})
        EXPECT_EQ(Harnvik::KillCounter::Line(c.kills, c.goal), c.line) << c.kills << " of " << c.goal;
}
