#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace Engine {

/// The parts of a frame that the profiler times. GPU passes (shadow to present) are timed with
/// their work finished when GPU pass timing is on.
enum class FramePhase : std::uint8_t {
    BeginFrame,    ///< window events and device polls
    Physics,       ///< physics ticks, simulation steps and contact callbacks
    FrameTicks,    ///< frame ticks, timed calls and tasks
    Animation,     ///< animation, root motion, events and IK
    Navigation,    ///< navigation agents
    LateTicks,     ///< late frame ticks, removals and scene changes
    UiBuild,       ///< layout and the UI draw list
    RenderSubmit,  ///< culling, batching and the instance upload
    ShadowPass,
    OpaquePass,  ///< meshes and terrain
    SkyPass,
    ParticlePass,
    UiPass,
    Present,  ///< the scale-up blit and the buffer swap
    Count
};

/// One phase in one frame.
struct FramePhaseSample {
    double ms = 0.0;
    int draws = 0;
    std::int64_t triangles = 0;
};

/// The figures of one frame, per phase.
struct FrameProfile {
    std::array<FramePhaseSample, static_cast<std::size_t>(FramePhase::Count)> phases{};
    FramePhaseSample& operator[](FramePhase p) { return phases[static_cast<std::size_t>(p)]; }
    const FramePhaseSample& operator[](FramePhase p) const { return phases[static_cast<std::size_t>(p)]; }
};

/// Per-phase frame timers for the scene benchmark. Off unless a tool turns them on: then every
/// timer is one flag test, so a player's build pays nothing for them.
class FrameProfiler {
public:
    static bool Enabled() { return s_enabled; }
    static void SetEnabled(bool enabled) { s_enabled = enabled; }
    /// GPU passes wait for their own work (glFinish) so each one's time is its own; frames get
    /// slower, so frame rates are measured with this off.
    static bool GpuPassTiming() { return s_enabled && s_gpuPassTiming; }
    static void SetGpuPassTiming(bool on) { s_gpuPassTiming = on; }

    static void AddTime(FramePhase phase, double ms) { s_frame[phase].ms += ms; }
    static void AddDraw(FramePhase phase, std::int64_t triangles) {
        FramePhaseSample& s = s_frame[phase];
        ++s.draws;
        s.triangles += triangles;
    }
    /// The figures gathered since the last call, which starts the next frame's.
    static FrameProfile TakeFrame() {
        FrameProfile out = s_frame;
        s_frame = {};
        return out;
    }
    static const char* Name(FramePhase phase);

private:
    inline static bool s_enabled = false;
    inline static bool s_gpuPassTiming = false;
    inline static FrameProfile s_frame{};
};

/// Adds the time from its construction to its end to a phase, when the profiler is on.
class PhaseTimer {
public:
    using Clock = std::chrono::steady_clock;
    explicit PhaseTimer(FramePhase phase) : _phase(phase), _on(FrameProfiler::Enabled()) {
        if (_on) _start = Clock::now();
    }
    ~PhaseTimer() { Stop(); }
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;
    /// Ends the timing early (later calls and the destructor add nothing).
    void Stop() {
        if (!_on) return;
        _on = false;
        FrameProfiler::AddTime(_phase,
                               std::chrono::duration<double, std::milli>(Clock::now() - _start).count());
    }

private:
    FramePhase _phase;
    bool _on;
    Clock::time_point _start{};
};

}  // namespace Engine
