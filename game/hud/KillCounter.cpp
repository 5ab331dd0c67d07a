/*
 * Formats the game manager's static counts into the HUD text each frame.
 */
#include "game/hud/KillCounter.h"

#include <algorithm>

#include "game/flow/GameManager.h"
#include "platform/ui/Text.h"

namespace Harnvik {

void KillCounter::Reflect(Engine::TypeBuilder<KillCounter>& t) { t.Field("_text", &KillCounter::_text); }

std::string KillCounter::Line(int kills, int goal) {
    // With a goal of 10, 12 kills print "Enemies Killed:10/10"; with a goal of 0 they print
    // "Enemies Killed:12/0".
    const int shown = goal > 0 ? std::min(kills, goal) : kills;
    return "Enemies Killed:" + std::to_string(shown) + "/" + std::to_string(goal);
}

void KillCounter::LateUpdate() {
    if (Engine::Text* text = _text.Get()) text->text = Line(GameManager::deathtoll, GameManager::maxno);
}

}  // namespace Harnvik
