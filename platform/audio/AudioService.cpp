/*
 * Turns the state of the world's audio sources into a list of voices each frame and hands that
 * list to a sound backend. The constructor picks the backend and falls back to the silent one, so
 * the other methods can use the backend pointer without a check. Audio() does the work: it drops
 * ended sounds, moves the rest on to the current unscaled time and computes gain and position
 * relative to the listener. VoiceCount and VoiceGains read the same list, so they describe the
 * last Audio() call.
 */
#include "platform/audio/AudioService.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

namespace Engine {

namespace {

/// No device: sounds are tracked (IsPlaying, one-shots) but nothing is heard.
class NullBackend final : public AudioBackend {
public:
    std::string_view Name() const override { return "null"; }
    void Sync(std::span<const VoiceState> voices) override { (void)voices; }
};

}  // namespace

struct AudioService::Impl {
    std::unique_ptr<AudioBackend> backend;
    int loopbackFrequency = 0;
    std::vector<VoiceState> voices;
    // Slot 1 is UI; slot 0 serves any other group.
    float groupVolume[2] = {1.0f, 1.0f};
    bool silenced = false;
};

AudioService::AudioService() : AudioService(Options{}) {}

AudioService::AudioService(const Options& options) : _impl(std::make_unique<Impl>()) {
    std::string why;
    switch (options.backend) {
        case Backend::Device:
            _impl->backend = OpenOpenAlDevice(options.deviceName, why);
            break;
        case Backend::Loopback:
            _impl->backend = OpenOpenAlLoopback(options.loopbackFrequency, why);
            // Recorded only once the loopback has opened, so LoopbackFrequency() stays 0 for the
            // other devices and after a fallback.
            if (_impl->backend) _impl->loopbackFrequency = options.loopbackFrequency;
            break;
        case Backend::Null:
            break;
    }
    if (!_impl->backend) {
        // A machine without sound still plays the game: say so once and carry on silently.
        if (options.backend != Backend::Null) Log::Info("Audio: " + why + "; using the null sound device");
        _impl->backend = std::make_unique<NullBackend>();
    } else {
        Log::Info("Audio: sound through OpenAL Soft (" + std::string(_impl->backend->Name()) + ")");
    }
}

AudioService::~AudioService() = default;

AudioService* AudioService::Current() {
    World* world = World::CurrentOrNull();
    return world ? world->GetService<AudioService>() : nullptr;
}

std::string_view AudioService::BackendName() const { return _impl->backend->Name(); }
// Relies on NullBackend::Name() returning exactly this text.
bool AudioService::IsNull() const { return BackendName() == "null"; }
int AudioService::LoopbackFrequency() const { return _impl->loopbackFrequency; }
int AudioService::VoiceCount() const { return static_cast<int>(_impl->voices.size()); }

void AudioService::SetGroupVolume(AudioGroup group, float volume) {
    _impl->groupVolume[group == AudioGroup::UI ? 1 : 0] = std::clamp(volume, 0.0f, 1.0f);
}
float AudioService::GroupVolume(AudioGroup group) const {
    return _impl->groupVolume[group == AudioGroup::UI ? 1 : 0];
}
void AudioService::SetSilenced(bool silenced) { _impl->silenced = silenced; }
bool AudioService::Silenced() const { return _impl->silenced; }

std::vector<float> AudioService::VoiceGains() const {
    std::vector<float> gains;
    for (const VoiceState& v : _impl->voices) gains.push_back(v.gain);
    return gains;
}

bool AudioService::RenderLoopback(std::span<float> interleavedStereo) {
    return _impl->backend->Render(interleavedStereo);
}

void AudioService::Audio() {
    World& world = World::Current();
    const double now = world.GetClock().unscaledTime;

    Vector3 listenerPosition;
    Quaternion toListener = Quaternion::Identity();
    if (const AudioListener* listener = world.FindComponent<AudioListener>()) {
        listenerPosition = listener->GetNode().Position();
        toListener = listener->GetNode().Rotation().Inverse();
    }
    // Silencing only zeroes the gain: sounds still advance and end on time, and no stored volume
    // changes.
    const float master = _impl->silenced ? 0.0f : AudioListener::Volume();

    std::vector<VoiceState>& voices = _impl->voices;
    voices.clear();
    for (AudioSource* source : world.FindComponents<AudioSource>()) {
        // A skipped source adds no voices, and a backend treats a voice missing from the list as
        // ended.
        if (!source->IsActiveAndEnabled()) continue;
        const float rate = source->Rate();
        // Rebase each sound on this frame, so a pitch change counts from now on.
        auto rebase = [&](AudioSource::Playback& p) {
            if (p.paused) return;
            // The offset must be computed before startedAt moves. If a frame at 3 s stored offset
            // 3 and pitch then becomes 2, half a second later the position is 3 + 0.5 × 2 = 4, not
            // 3.5 × 2 = 7.
            p.offset = p.Position(now, rate);
            p.startedAt = now;
        };
        // Finished is also true for a playback without a clip, so whatever survives here and on
        // the next line has a clip that `add` can dereference.
        std::erase_if(source->_oneShots,
                      [&](const AudioSource::Playback& p) { return source->Finished(p, now); });
        if (source->_main && source->Finished(*source->_main, now)) source->_main.reset();

        const float blend = std::clamp(source->spatialBlend, 0.0f, 1.0f);
        // The inverse listener rotation turns the world offset into the listener's own axes.
        // Scaling it by `blend` below pulls the sound towards the listener: an offset of (4, 0, 0)
        // at blend 0.5 becomes (2, 0, 0), and at blend 0 it sits on the listener.
        const Vector3 relative = toListener * (source->GetNode().Position() - listenerPosition);
        const float gain = source->mute
                               ? 0.0f
                               : std::clamp(source->volume, 0.0f, 1.0f) * GroupVolume(source->group) * master;
        auto add = [&](AudioSource::Playback& p, bool loops) {
            rebase(p);
            VoiceState v;
            v.id = p.id;
            v.clip = p.clip;
            double offset = p.offset;
            const double length = p.clip->Length();
            // Only the copy for the device is wrapped; p.offset keeps growing. A 2 s loop at 5 s
            // is handed over at 1 s. The length check keeps fmod from dividing by zero.
            if (loops && length > 0.0) offset = std::fmod(offset, length);
            v.offset = static_cast<float>(offset);
            v.paused = p.paused;
            v.loop = loops;
            // May exceed 1, because volumeScale has no upper limit.
            v.gain = gain * p.volumeScale;
            v.pitch = rate;
            v.position = relative * blend;
            v.minDistance = source->minDistance;
            v.maxDistance = source->maxDistance;
            voices.push_back(std::move(v));
        };
        if (source->_main) add(*source->_main, source->loop);
        for (AudioSource::Playback& p : source->_oneShots) add(p, false);
    }
    // Called even with an empty list, so that the backend can release voices that are gone.
    _impl->backend->Sync(voices);
}

}  // namespace Engine
