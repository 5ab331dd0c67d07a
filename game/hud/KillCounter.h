#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Text;
}  // namespace Engine

namespace Harnvik {

/// The kill counter of the running level on the desktop HUD: writes `Line` of the game
/// manager's counts into its text every frame (the touch controls' counter is written by the
/// touch controller with the same line).
class KillCounter : public Engine::Component {
public:
    // Designer value.
    /// The text widget the line goes into.
    Engine::Ref<Engine::Text> _text;

    static void Reflect(Engine::TypeBuilder<KillCounter>& t);

    /// "Enemies Killed:" + kills + "/" + goal. Kills past the goal (several in the goal's frame,
    /// a grenade's or a car's multi-kill, kills in the half second before the victory) show as
    /// the goal: the goal was reached, and a counter above it reads as a miscount. The true
    /// count stays in `GameManager::deathtoll` and the kill tally. Without a goal (0 or less) the
    /// kills show as they are.
    static std::string Line(int kills, int goal);

protected:
    void LateUpdate() override;
};

}  // namespace Harnvik
