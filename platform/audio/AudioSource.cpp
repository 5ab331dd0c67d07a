/*
 * Tracks what a source is playing by clock arithmetic, without asking the sound device. Play and
 * PlayOneShot create a Playback stamped with the current time, and Position derives the clip time
 * from it; Finished, IsPlaying and Time build on that. AudioService shares these records: each
 * frame it rebases their offsets and removes the ended ones.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/World.h"

namespace Engine {

namespace {

std::uint64_t NextPlaybackId() {
    // Ids start at 1, so none equals the default id 0 of a Playback, and the counter is shared by
    // all sources.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

double Now() {
    const World* world = World::CurrentOrNull();
    return world ? world->GetClock().unscaledTime : 0.0;
}

}  // namespace

double AudioSource::Playback::Position(double now, float rate) const {
    // With offset 2, startedAt 10, now 11 and rate 1.5 the result is 2 + 1 × 1.5 = 3.5 s.
    return paused ? offset : offset + (now - startedAt) * static_cast<double>(rate);
}

float AudioSource::Rate() const { return std::clamp(pitch, 0.01f, 3.0f); }

bool AudioSource::Finished(const Playback& p, double now) const {
    if (!p.clip) return true;
    // Compared by address: only the object inside _main can loop, so one-shots end even when
    // `loop` is set.
    const bool loops = loop && _main && &p == &*_main;
    // Less than half a sample left counts as ended, so frame times that sum to the clip's
    // length (0.1 × 5 is a hair under 0.5 in floating point) end it in that frame.
    const double length = static_cast<double>(p.clip->Samples()) / p.clip->Frequency();
    return !loops && p.Position(now, Rate()) >= length - 0.5 / p.clip->Frequency();
}

void AudioSource::Play() {
    if (!clip) {
        _main.reset();
        return;
    }
    _main = Playback{clip, NextPlaybackId(), Now(), 0.0, 1.0f, false};
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) return;
    const double now = Now();
    // Ended one-shots are pruned here as well as in AudioService::Audio().
    std::erase_if(_oneShots, [&](const Playback& p) { return Finished(p, now); });
    _oneShots.push_back(
        Playback{std::move(oneShot), NextPlaybackId(), now, 0.0, std::max(volumeScale, 0.0f), false});
}

void AudioSource::Stop() {
    _main.reset();
    _oneShots.clear();
}

void AudioSource::Pause() {
    if (!_main || _main->paused) return;
    // Must come before `paused` is set, since Position returns the stored offset once paused.
    _main->offset = _main->Position(Now(), Rate());
    _main->paused = true;
}

void AudioSource::UnPause() {
    if (!_main || !_main->paused) return;
    // Restarting the clock here leaves the time spent paused out of the position.
    _main->startedAt = Now();
    _main->paused = false;
}

bool AudioSource::IsPlaying() const { return _main && !_main->paused && !Finished(*_main, Now()); }

float AudioSource::Time() const {
    if (!_main || !_main->clip) return 0.0f;
    double t = _main->Position(Now(), Rate());
    const double length = _main->clip->Length();
    if (loop && length > 0.0) t = std::fmod(t, length);
    // Caps a clip that has run past its end but has not been removed yet.
    return static_cast<float>(std::min(t, length));
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

// The position is lost, so enabling again can only start the clip from the beginning.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("group", &AudioSource::group)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .State("isPlaying", &AudioSource::IsPlaying)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

}  // namespace Engine
