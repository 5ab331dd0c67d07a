#pragma once

#include <cstdint>

namespace Engine {

/// The clocks of the world that is current. Scaled time drives gameplay, timed calls and
/// tasks; unscaled time serves UI and loading displays.
class Time {
public:
    /// Scaled seconds of this frame (the fixed step inside a physics tick), at most MaximumDeltaTime.
    static float DeltaTime();
    /// Seconds of scaled time since start (the time of the tick inside a physics tick).
    static float SinceStart();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float UnscaledDeltaTime();
    static float UnscaledTime();
    static float TimeScale();
    /// 0 freezes scaled time: no physics ticks, timed calls and second-waits hold.
    static void SetTimeScale(float scale);
    static float MaximumDeltaTime();
    /// Frames begun since start (1 in the first frame).
    static std::int64_t FrameCount();
    /// Frame-rate cap of the windowed loop (0: uncapped).
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool InFixedStep();
};

/// The clock values a world keeps; Time reads them.
struct Clock {
    double time = 0.0;
    double fixedTime = 0.0;
    double unscaledTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    std::int64_t frameCount = 0;
    int targetFrameRate = 60;
    bool inFixedStep = false;
};

}  // namespace Engine
