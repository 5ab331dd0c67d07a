#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Engine {

class AudioService;

/// Which of the player's volume settings a sound follows (AudioService::SetGroupVolume).
enum class AudioGroup { Effects, UI };

/// Plays clips at its node's position. Playback time runs on the unscaled clock (a paused game
/// keeps its sounds unless gameplay stops them), so IsPlaying is the same in every run with a
/// fixed frame time, whichever device renders the sound. Without an AudioService in the world
/// nothing is heard and a clip counts as playing until Stop.
class AudioSource : public Component {
public:
    /// The clip Play plays.
    std::shared_ptr<AudioClip> clip;
    /// 0..1, times the listener's master volume.
    float volume = 1.0f;
    /// Playback speed (and pitch); the clip lasts Length / pitch seconds. At most 3, at least 0.01.
    float pitch = 1.0f;
    bool loop = false;
    /// Silences the source without stopping it.
    bool mute = false;
    /// The volume setting it follows: the game's sounds, or the menus' clicks.
    AudioGroup group = AudioGroup::Effects;
    /// Plays `clip` when the component is enabled in an active node.
    bool playOnAwake = true;
    /// 0: heard the same everywhere (2D); 1: placed at the node and fading with distance.
    float spatialBlend = 0.0f;
    /// Full volume up to minDistance; beyond it volume falls as minDistance / distance, and stays
    /// at its maxDistance value further out.
    float minDistance = 1.0f;
    float maxDistance = 500.0f;

    /// Plays `clip` from the start (a sound still playing on this source is replaced).
    void Play();
    /// Plays another sound on top of whatever plays, at volume × volumeScale; Stop ends it too.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    /// Ends the clip and every one-shot.
    void Stop();
    /// Holds the clip where it is; UnPause (or Play, from the start) resumes.
    void Pause();
    void UnPause();
    /// True from Play until the clip ends (never for a loop), Stop or Pause. One-shots do not count.
    bool IsPlaying() const;
    /// Seconds into the clip.
    float Time() const;

    static void Reflect(TypeBuilder<AudioSource>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioService;

    /// One sound in flight. `id` changes on every start, so the device knows to restart.
    struct Playback {
        std::shared_ptr<AudioClip> clip;
        std::uint64_t id = 0;
        double startedAt = 0.0;  // unscaled time of the (re)start
        double offset = 0.0;     // clip seconds played before startedAt
        float volumeScale = 1.0f;
        bool paused = false;
        double Position(double now, float rate) const;
    };
    float Rate() const;
    bool Finished(const Playback& p, double now) const;

    std::optional<Playback> _main;
    std::vector<Playback> _oneShots;
};

}  // namespace Engine
