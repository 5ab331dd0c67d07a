#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Asset.h"

namespace Engine {

/// A sound: 16-bit PCM samples, mono or stereo, interleaved. Loaded from WAV files in content
/// (PCM, 8 or 16 bits, 1 or 2 channels) or made in code. Immutable once made.
class AudioClip : public Asset {
public:
    /// Decodes the bytes of a RIFF WAVE file. On failure: nullptr, and `error` says why.
    static std::shared_ptr<AudioClip> FromWav(std::span<const std::uint8_t> bytes, std::string& error);
    /// Reads and decodes a WAV file at an absolute path; nullptr and `error` on failure.
    static std::shared_ptr<AudioClip> FromWavFile(const std::string& path, std::string& error);
    /// A clip from interleaved samples; `channels` is 1 or 2, `frequency` in Hz (> 0).
    static std::shared_ptr<AudioClip> FromSamples(std::vector<std::int16_t> interleaved, int channels,
                                                  int frequency);
    /// The bytes of a 16-bit PCM WAV file holding this clip (the sound generator writes these).
    std::vector<std::uint8_t> ToWav() const;

    int Channels() const { return _channels; }
    /// Sample frames per second.
    int Frequency() const { return _frequency; }
    /// Sample frames (one sample per channel each).
    int Samples() const { return static_cast<int>(_data.size()) / _channels; }
    /// Duration in seconds at pitch 1.
    float Length() const { return static_cast<float>(Samples()) / static_cast<float>(_frequency); }
    const std::vector<std::int16_t>& Data() const { return _data; }

private:
    std::vector<std::int16_t> _data;
    int _channels = 1;
    int _frequency = 44100;
};

}  // namespace Engine
