/*
 * Runs a particle emitter on the CPU. Play and OnEnable start a cycle through Begin, Emit adds
 * particles at the node's current placement, and Update moves and ages them, drops the dead and
 * then emits what the rate owes. Unless Stop clears both flags, _emitting ends with the duration
 * and _playing only once the last particle is gone. Random numbers come from the system's own
 * _rng, so the order of draws in Emit shapes the effect. Enabled systems sit in a shared list at
 * index _slot.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace Engine {
namespace {
std::vector<ParticleSystem*>& List() {
    static std::vector<ParticleSystem*> list;
    return list;
}
// Each play gets its own stream from the node's path and the frame: the same scene run the
// same way gives the same particles, whatever ran before it in the process.
std::uint32_t SeedFor(const std::string& path, std::int64_t frame) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : path) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    // The multiplication spreads neighbouring frame numbers over many bits, so plays on successive
    // frames start from very different seeds.
    h ^= static_cast<std::uint32_t>(frame) * 0x9E3779B9u;
    // Xorshift would stay at zero for good, so the lowest bit is forced on.
    return h | 1u;
}
}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() { Unlist(); }

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    // Ranges: a template with a bad value is reported once when read, not by every effect made.
    t.Field("duration", &ParticleSystem::duration)
        .Range(0.0, 3600.0)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Range(0.0, 10000.0)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Range(0.0, 10000.0)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Range(0.001, 600.0)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("endSizeFactor", &ParticleSystem::endSizeFactor)
        .Field("fadeOut", &ParticleSystem::fadeOut)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Range(0.0, 100000.0)
        .Field("texture", &ParticleSystem::texture)
        .State("isPlaying", &ParticleSystem::IsPlaying)
        .State("particleCount", &ParticleSystem::ParticleCount)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear);
}

const std::vector<ParticleSystem*>& ParticleSystem::ActiveSystems() { return List(); }

// Bursts at once, while OnEnable leaves its burst to Update. Particles still alive from an earlier
// play remain.
void ParticleSystem::Play() {
    Begin();
    if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Begin() {
    _burstPending = false;
    _playing = true;
    _emitting = true;
    _time = 0.0f;
    _emitDebt = 0.0f;
    // Without a node in a world there is no path or frame to seed from, and the stream simply goes
    // on.
    if (NodePtr() && GetNode().GetWorld())
        _rng = SeedFor(GetNode().Path(), GetNode().GetWorld()->GetClock().frameCount);
}

// Particles already out live on: Update moves them whether or not the system is playing.
void ParticleSystem::Stop() {
    _burstPending = false;
    _playing = false;
    _emitting = false;
}

void ParticleSystem::Clear() { _particles.clear(); }

float ParticleSystem::Random01() {
    // xorshift32: small, fast and private to this system.
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    // The top 24 bits over 2^24 - 1 give 0 to 1 with both ends included; a float holds integers of
    // that size exactly.
    return static_cast<float>(_rng >> 8) / 16777215.0f;
}

void ParticleSystem::Emit(int count) {
    if (!NodePtr()) return;
    const Vector3 origin = GetNode().Position();
    const Quaternion rotation = GetNode().Rotation();
    // The angle is measured from forward: 0 gives 1, a straight line; 90 gives 0, a half sphere;
    // 180 gives -1, every direction.
    const float cosCone = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
    // Particles beyond maxParticles are dropped, not kept for later.
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        // Uniform over the spherical cap around forward.
        const float cosTheta = 1.0f - Random01() * (1.0f - cosCone);
        // The floor keeps rounding from handing the root a negative number.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = Random01() * 2.0f * Mathf::PI;
        const Vector3 direction =
            rotation * Vector3{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
        Particle p;
        p.position = origin;
        p.velocity = direction * startSpeed;
        // Update divides by the lifetime, so it must stay above zero.
        p.lifetime = std::max(1e-3f, startLifetime);
        p.size = startSize;
        p.color = startColor;
        _particles.push_back(p);
    }
}

void ParticleSystem::Update() {
    // Comes before the time check, so the burst appears even on a frame where time stands still.
    if (_burstPending) {
        _burstPending = false;
        if (burstCount > 0) Emit(burstCount);
    }
    const float dt = Time::DeltaTime();
    if (dt <= 0.0f) return;

    const Vector3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        // Worked out from the start value each frame, not from the last size, so nothing builds
        // up. Size 0.2 with an end factor of 0.5 is 0.15 at half its life.
        p.size = startSize * (1.0f + (endSizeFactor - 1.0f) * t);
        p.color = startColor;
        if (colorOverLifetime)
            p.color = {startColor.r + (endColor.r - startColor.r) * t,
                       startColor.g + (endColor.g - startColor.g) * t,
                       startColor.b + (endColor.b - startColor.b) * t,
                       startColor.a + (endColor.a - startColor.a) * t};
        if (fadeOut) p.color.a *= 1.0f - t;
    }
    // Runs before emission, so places freed now count towards maxParticles, and new particles
    // first age on the next update.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (_emitting) {
        const float cycleLeft = std::max(0.0f, duration - _time);
        // A one-shot emits only for what is left of its duration: with 0.02 s left in a 0.05 s
        // frame, a rate of 100 owes 2 particles, not 5.
        const float emitTime = loop ? dt : std::min(dt, cycleLeft);
        _emitDebt += emissionRate * emitTime;
        // The fraction is carried over: a rate of 30 over 0.05 s owes 1.5, so one particle now and
        // two on the next such frame.
        const int count = static_cast<int>(_emitDebt);
        _emitDebt -= static_cast<float>(count);
        Emit(count);
        _time += dt;
        if (_time >= duration) {
            if (loop && duration > 0.0f) {
                // The overshoot counts towards the next cycle: 1.03 s in a 1 s loop goes on from
                // 0.03. A frame spanning several cycles still gives one burst.
                _time = std::fmod(_time, duration);
                if (burstCount > 0) Emit(burstCount);
            } else {
                _time = duration;
                // A loop with zero duration ends here too, since it has no cycle to wrap around.
                _emitting = false;
            }
        }
    }
    if (_playing && !_emitting && _particles.empty()) _playing = false;
}

void ParticleSystem::OnEnable() {
    if (_slot == SIZE_MAX) {
        _slot = List().size();
        List().push_back(this);
    }
    // The burst waits for the first frame tick, so values set right after AddComponent count.
    if (playOnAwake) {
        Begin();
        _burstPending = true;
    }
}

// Living particles vanish with the component, and enabling it again starts a new cycle only with
// playOnAwake.
void ParticleSystem::OnDisable() {
    Stop();
    Clear();
    Unlist();
}

void ParticleSystem::Unlist() {
    if (_slot == SIZE_MAX) return;
    auto& list = List();
    // The last entry moves into the gap and its _slot is updated, which keeps removal constant in
    // time but changes the list's order.
    list[_slot] = list.back();
    list[_slot]->_slot = _slot;
    list.pop_back();
    _slot = SIZE_MAX;
}

void ParticleSystem::OnValidate() {
    if (duration < 0.0f || startLifetime <= 0.0f || emissionRate < 0.0f || maxParticles < 0) {
        Log::Error(
            "ParticleSystem: duration, emissionRate and maxParticles must not be negative and startLifetime "
            "must be positive; clamped");
        duration = std::max(0.0f, duration);
        // Zero or less becomes a whole second, as there is no nearest positive value to clamp to.
        startLifetime = startLifetime > 0.0f ? startLifetime : 1.0f;
        emissionRate = std::max(0.0f, emissionRate);
        maxParticles = std::max(0, maxParticles);
    }
}

}  // namespace Engine
