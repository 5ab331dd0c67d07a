/*
 * Forwards static calls to the Clock of the current world. The world is looked up on every call,
 * so values follow a change of world, and the setters apply lower limits before storing.
 */
#include "platform/core/Time.h"

#include <algorithm>

#include "platform/core/World.h"

namespace Engine {
namespace {
Clock& C() { return World::Current().GetClock(); }
}  // namespace

float Time::DeltaTime() { return C().deltaTime; }
// The clock accumulates in double; only the returned copy is narrowed to float.
float Time::SinceStart() { return static_cast<float>(C().time); }
float Time::FixedDeltaTime() { return C().fixedDeltaTime; }
// The floor keeps the physics step above zero, so a request for 0 stores 0.0001.
void Time::SetFixedDeltaTime(float seconds) { C().fixedDeltaTime = std::max(0.0001f, seconds); }
float Time::UnscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::UnscaledTime() { return static_cast<float>(C().unscaledTime); }
float Time::TimeScale() { return C().timeScale; }
void Time::SetTimeScale(float scale) { C().timeScale = std::max(0.0f, scale); }
float Time::MaximumDeltaTime() { return C().maximumDeltaTime; }
std::int64_t Time::FrameCount() { return C().frameCount; }
int Time::TargetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { C().targetFrameRate = std::max(0, fps); }
bool Time::InFixedStep() { return C().inFixedStep; }

}  // namespace Engine
