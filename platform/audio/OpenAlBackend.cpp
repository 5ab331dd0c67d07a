// The OpenAL Soft device: real output or the loopback renderer. Sources are placed relative to
// the listener (the service already did the listener's transform), so the AL listener stays at
// its default pose; the engine's z forward becomes OpenAL's -z here and nowhere else.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <unordered_map>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"

namespace Engine {

namespace {

// Mirrors the service's voice list in OpenAL sources. Sync matches voices by id: a new id gets a
// source, a known one is updated in place, and one no longer listed is stopped and deleted. Voices
// playing the same clip share one buffer, which is kept until the clip itself is gone. The object
// owns the device and context it is given.
class OpenAlBackend final : public AudioBackend {
public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, bool loopback, LPALCRENDERSAMPLESSOFT render)
        : _device(device), _context(context), _loopback(loopback), _render(render) {
        // The al* calls act on whichever context is current, so the destructor, Sync and Render
        // each select this one again first.
        alcMakeContextCurrent(_context);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }

    ~OpenAlBackend() override {
        alcMakeContextCurrent(_context);
        // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
        // source. The context is then released before it is destroyed, and the device is closed
        // last.
        for (auto& [id, voice] : _voices) {
            alSourceStop(voice.source);
            alDeleteSources(1, &voice.source);
        }
        for (auto& [clip, buffer] : _buffers) alDeleteBuffers(1, &buffer.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(_context);
        alcCloseDevice(_device);
    }

    std::string_view Name() const override { return _loopback ? "loopback" : "openal"; }

    void Sync(std::span<const VoiceState> voices) override {
        alcMakeContextCurrent(_context);
        ++_generation;
        for (const VoiceState& v : voices) {
            auto it = _voices.find(v.id);
            if (it == _voices.end()) {
                const ALuint buffer = BufferFor(v.clip);
                if (buffer == 0) continue;
                ALuint source = 0;
                // Clears any earlier error, which would otherwise be blamed on alGenSources.
                alGetError();
                alGenSources(1, &source);
                if (alGetError() != AL_NO_ERROR) {
                    if (!_reportedFull)
                        Log::Info("Audio: the sound device has no free voices; some sounds are dropped");
                    // The message appears once per backend. The dropped voice gets no entry in
                    // _voices, so the next Sync tries it again.
                    _reportedFull = true;
                    continue;
                }
                alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
                alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
                // With rolloff 1 the gain beyond the reference distance is reference / distance:
                // minDistance 2 heard from 8 away gives 2 / 8 = 0.25.
                alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
                it = _voices.emplace(v.id, Voice{source, v.clip, false}).first;
                Update(it->second, v);
                // A voice can first get its source partway through the clip, for example after
                // waiting for a free one, and then joins where the service's clock says it should
                // be.
                alSourcef(source, AL_SEC_OFFSET, std::max(0.0f, v.offset));
                if (!v.paused) alSourcePlay(source);
                it->second.paused = v.paused;
            } else {
                // The offset is not applied again: the device advances a running source by itself,
                // and setting it every frame would make the sound jump.
                Update(it->second, v);
                // Play and pause are sent only on a change, because alSourcePlay on a source that
                // is already playing restarts it.
                if (v.paused != it->second.paused) {
                    if (v.paused)
                        alSourcePause(it->second.source);
                    else
                        alSourcePlay(it->second.source);
                    it->second.paused = v.paused;
                }
            }
            it->second.generation = _generation;
        }
        // Voices not handed over this frame have ended (or their source went away).
        for (auto it = _voices.begin(); it != _voices.end();) {
            if (it->second.generation != _generation) {
                alSourceStop(it->second.source);
                alDeleteSources(1, &it->second.source);
                // Erasing the entry also releases its hold on the clip, so buffers are checked
                // only after this loop and a clip that dies here loses its buffer in the same
                // Sync.
                it = _voices.erase(it);
            } else {
                ++it;
            }
        }
        DropUnusedBuffers();
    }

    bool Render(std::span<float> interleavedStereo) override {
        if (!_loopback || !_render) return false;
        alcMakeContextCurrent(_context);
        // The size is given in stereo frames: 8 floats are 4 frames.
        _render(_device, interleavedStereo.data(), static_cast<ALCsizei>(interleavedStereo.size() / 2));
        return true;
    }

private:
    struct Voice {
        ALuint source = 0;
        std::shared_ptr<AudioClip> clip;  // keeps the buffer's clip alive while it sounds
        bool paused = false;
        std::uint64_t generation = 0;
    };
    struct Buffer {
        // Weak, so that the cache does not keep a clip alive.
        std::weak_ptr<AudioClip> clip;
        ALuint buffer = 0;
    };

    static void Update(const Voice& voice, const VoiceState& v) {
        const ALuint s = voice.source;
        // The service's gain can be above 1 for a one-shot with a large volumeScale; it is capped
        // here.
        alSourcef(s, AL_GAIN, std::clamp(v.gain, 0.0f, 1.0f));
        alSourcef(s, AL_PITCH, std::clamp(v.pitch, 0.01f, 3.0f));
        alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        alSourcef(s, AL_REFERENCE_DISTANCE, std::max(v.minDistance, 0.001f));
        // Keeps the maximum from falling below minDistance: 10 and 5 give a maximum of 10.
        alSourcef(s, AL_MAX_DISTANCE, std::max(v.maxDistance, v.minDistance));
        alSource3f(s, AL_POSITION, v.position.x, v.position.y, -v.position.z);
    }

    // Returns the buffer for a clip, uploading the samples on first use, or 0 when there is no
    // clip or the device refuses it. Entries are found by address, so the weak pointer must
    // confirm that the entry belongs to this very clip.
    ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
        if (!clip) return 0;
        auto it = _buffers.find(clip.get());
        if (it != _buffers.end()) {
            if (it->second.clip.lock() == clip) return it->second.buffer;
            // A new clip at the address of one that died: its old buffer is free to go.
            alDeleteBuffers(1, &it->second.buffer);
            // No voice can still be using that buffer, since each Voice holds its clip and this
            // one has died.
            _buffers.erase(it);
        }
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        const ALenum format = clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        // The size is in bytes, two per sample over all channels: one second of stereo at 44100 Hz
        // is 88200 samples, or 176400 bytes.
        alBufferData(buffer, format, clip->Data().data(), static_cast<ALsizei>(clip->Data().size() * 2),
                     clip->Frequency());
        // One check covers both creating the buffer and filling it.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            Log::Info("Audio: the sound device refused the clip '" + clip->Path() + "'");
            return 0;
        }
        _buffers.emplace(clip.get(), Buffer{clip, buffer});
        return buffer;
    }

    void DropUnusedBuffers() {
        for (auto it = _buffers.begin(); it != _buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = _buffers.erase(it);
            } else {
                ++it;
            }
        }
    }

    ALCdevice* _device;
    ALCcontext* _context;
    bool _loopback;
    LPALCRENDERSAMPLESSOFT _render;
    std::unordered_map<std::uint64_t, Voice> _voices;
    // The key serves only for lookup and is not dereferenced, as the clip may already be gone.
    std::unordered_map<const AudioClip*, Buffer> _buffers;
    std::uint64_t _generation = 0;
    bool _reportedFull = false;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenOpenAlDevice(const std::string& deviceName, std::string& why) {
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) {
        why = deviceName.empty() ? "no default sound device" : "no sound device named '" + deviceName + "'";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        // The device belongs to this function until an OpenAlBackend takes it over, so a failure
        // in between has to close it.
        alcCloseDevice(device);
        why = "the sound device refused a context";
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context, false, nullptr);
}

std::unique_ptr<AudioBackend> OpenOpenAlLoopback(int frequency, std::string& why) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        why = "OpenAL has no loopback device";
        return nullptr;
    }
    // These are extension functions, so they are looked up at run time, and a null result must be
    // caught before any is called.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) {
        why = "OpenAL's loopback functions are missing";
        return nullptr;
    }
    ALCdevice* device = open(nullptr);
    if (!device) {
        why = "the loopback device did not open";
        return nullptr;
    }
    // Checked before the context is created, because the attributes below ask for exactly this
    // format.
    if (!supported(device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        why = "the loopback device cannot render stereo floats at " + std::to_string(frequency) + " Hz";
        return nullptr;
    }
    // Plain stereo panning (no head-related filters), so a sound at the right is on the right.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 frequency,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    // The attributes are key and value pairs ended by a single 0.
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        why = "the loopback device refused a context";
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context, true, render);
}

}  // namespace Engine
