#pragma once

// Engine-internal: what the sound service hands to a device each frame. No library names here;
// the OpenAL Soft device lives in OpenAlBackend.cpp.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Vector.h"

namespace Engine {

/// One sound in flight, as the device should play it this frame.
struct VoiceState {
    /// Changes whenever the sound restarts; a new id is a new voice.
    std::uint64_t id = 0;
    std::shared_ptr<AudioClip> clip;
    /// Seconds into the clip where a newly created voice starts.
    float offset = 0.0f;
    bool paused = false;
    bool loop = false;
    /// Final gain: volume × one-shot scale × group volume × master volume (0 when muted or
    /// silenced).
    float gain = 1.0f;
    float pitch = 1.0f;
    /// Position relative to the listener in the engine's axes (x right, y up, z forward),
    /// already scaled by the spatial blend (2D sounds sit at the listener).
    Vector3 position;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view Name() const = 0;
    /// Makes the device play exactly `voices`: starts new ids, updates known ones, stops the rest.
    virtual void Sync(std::span<const VoiceState> voices) = 0;
    /// Loopback devices render here; others return false.
    virtual bool Render(std::span<float> interleavedStereo) {
        (void)interleavedStereo;
        return false;
    }
};

/// The machine's output through OpenAL Soft, or nullptr with `why` set.
std::unique_ptr<AudioBackend> OpenOpenAlDevice(const std::string& deviceName, std::string& why);
/// An OpenAL Soft loopback device (stereo float), or nullptr with `why` set.
std::unique_ptr<AudioBackend> OpenOpenAlLoopback(int frequency, std::string& why);

}  // namespace Engine
