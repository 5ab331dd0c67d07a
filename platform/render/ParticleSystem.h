#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/render/Texture.h"

namespace Engine {

/// A particle effect: emits particles from its node into a cone around the node's forward,
/// moves them on the CPU in the frame tick (scaled time, so it holds while paused) and has them
/// drawn as camera-facing billboards. It runs the same headless, so gameplay can rely on
/// IsPlaying and the duration. Its random numbers come from its own generator, so effects never
/// disturb the game's seeded sequence.
class ParticleSystem : public Component {
public:
    /// One live particle, its size and colour as drawn this frame.
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        Color color;
    };

    /// Seconds of one emission cycle.
    float duration = 5.0f;
    /// Starts a new cycle when one ends; otherwise emission stops after `duration`.
    bool loop = true;
    /// Plays each time the component becomes enabled in an active node (the burst comes with
    /// the next frame tick).
    bool playOnAwake = true;
    /// Particles per second while emitting.
    float emissionRate = 10.0f;
    /// Particles emitted at once at the start of each cycle.
    int burstCount = 0;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::White();
    /// Half-angle in degrees of the emission cone (0: straight along forward, 90: a hemisphere).
    float coneAngle = 25.0f;
    /// Multiple of gravity (0, -9.81, 0) that pulls on the particles.
    float gravityModifier = 0.0f;
    /// Size at the end of a particle's life, as a fraction of its start size.
    float endSizeFactor = 1.0f;
    /// Alpha falls to 0 over a particle's life.
    bool fadeOut = true;
    /// The colour turns from startColor to endColor over a particle's life (a fireball from
    /// white-hot to dull red); off: it keeps startColor. Alpha fades on top with `fadeOut`.
    bool colorOverLifetime = false;
    Color endColor = Color::White();
    int maxParticles = 1000;
    /// nullptr: a soft round dot.
    std::shared_ptr<Texture> texture;

    ParticleSystem();
    ~ParticleSystem() override;
    /// Designer fields: every value above by its name; state isPlaying and particleCount;
    /// methods Play, Stop and Clear (callable by name).
    static void Reflect(TypeBuilder<ParticleSystem>& t);

    /// Starts a new cycle from time 0 (particles already alive carry on).
    void Play();
    /// Stops emitting; particles alive finish their lives. IsPlaying is false at once.
    void Stop();
    /// Removes every particle.
    void Clear();
    /// Emits `count` particles now.
    void Emit(int count);
    /// True from Play until Stop, or for a system that does not loop until its cycle has ended
    /// and its last particle has died.
    bool IsPlaying() const { return _playing; }
    /// True while emitting.
    bool IsEmitting() const { return _emitting; }
    /// True while playing or while particles are alive.
    bool IsAlive() const { return _playing || !_particles.empty(); }
    /// Seconds into the current cycle.
    float PlaybackTime() const { return _time; }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }

    /// Engine-internal: the systems in active nodes, in no set order.
    static const std::vector<ParticleSystem*>& ActiveSystems();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnValidate() override;

private:
    float Random01();
    /// Starts a cycle without its burst.
    void Begin();
    void Unlist();

    std::vector<Particle> _particles;
    float _time = 0.0f;
    float _emitDebt = 0.0f;
    bool _playing = false;
    bool _emitting = false;
    bool _burstPending = false;
    std::uint32_t _rng = 1u;
    std::size_t _slot = SIZE_MAX;
};

}  // namespace Engine
