#include "game/input/KeyCapture.h"

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/PadNavigation.h"

namespace Harnvik {
namespace {
bool capturing = false;
std::int64_t endFrame = -1;
const Engine::World* endWorld = nullptr;  // frame counts are per world
}  // namespace

void KeyCapture::Begin() {
    capturing = true;
    // The pad button the player is about to bind must not also move or press in the menu.
    if (Engine::PadNavigation* nav = Engine::PadNavigation::Current()) nav->SetSuspended(true);
}

void KeyCapture::End() {
    if (capturing) {
        endFrame = Engine::Time::FrameCount();
        endWorld = &Engine::World::Current();
    }
    capturing = false;
    if (Engine::PadNavigation* nav = Engine::PadNavigation::Current()) nav->SetSuspended(false);
}

bool KeyCapture::Active() {
    return capturing || (endWorld == &Engine::World::Current() && endFrame == Engine::Time::FrameCount());
}

}  // namespace Harnvik
