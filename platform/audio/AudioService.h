#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"

namespace Engine {

/// The sound service: each frame (in Audio(), after rendering) it hands every playing
/// AudioSource to the sound device, placed relative to the active AudioListener, and drops
/// sounds that have ended. Devices: OpenAL Soft on the machine's output, a null device (no
/// sound card, or headless: nothing is heard, everything else behaves the same), or the
/// loopback device that renders into a buffer (tests).
class AudioService : public EngineService {
public:
    enum class Backend {
        Device,    ///< the machine's output (`deviceName`, or the default); null when it cannot open
        Null,      ///< no device: headless runs
        Loopback,  ///< renders on request into RenderLoopback's buffer; null when unavailable
    };
    struct Options {
        Backend backend = Backend::Device;
        /// An OpenAL device name; empty for the default output.
        std::string deviceName;
        /// Sample rate of the loopback device.
        int loopbackFrequency = 44100;
    };

    AudioService();
    explicit AudioService(const Options& options);
    ~AudioService() override;

    /// The audio service of the current world, or nullptr.
    static AudioService* Current();

    /// "openal", "loopback" or "null".
    std::string_view BackendName() const;
    bool IsNull() const;
    /// Loopback only: mixes the sounds as last handed over (by Audio()) into `interleavedStereo`
    /// (left, right, left, right ... floats in -1..1), advancing the device by size/2 frames.
    /// False, leaving the buffer untouched, on any other device.
    bool RenderLoopback(std::span<float> interleavedStereo);
    int LoopbackFrequency() const;
    /// Sounds handed to the device last frame (clips and one-shots).
    int VoiceCount() const;

    /// The volume of one group of sounds, 0..1 (clamped), times the master volume; 1 at first.
    void SetGroupVolume(AudioGroup group, float volume);
    float GroupVolume(AudioGroup group) const;
    /// Silences every sound without touching a volume (the window lost focus); false restores
    /// them at the volumes then in force.
    void SetSilenced(bool silenced);
    bool Silenced() const;
    /// The gain of every sound handed to the device last frame, in the order of the sources.
    std::vector<float> VoiceGains() const;

    void Audio() override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
