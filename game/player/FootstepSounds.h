#pragma once

#include <random>
#include <string>
#include <vector>

#include "game/player/TextureType.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Task.h"
#include "platform/core/Vector.h"
#include "platform/physics/Physics.h"

namespace Engine {
class AudioClip;
class AudioSource;
class MeshRenderer;
class Terrain;
}  // namespace Engine

namespace Harnvik {

/// Plays a footstep at each foot contact (the animation event "PlayFootstepSound"), chosen by the
/// surface under the foot: the main texture of a mesh, or the dominant layer of a terrain's splat
/// map. After a step, steps are dropped for about 0.15 s (the lockout also runs when nothing is
/// under the foot). Sits on the node of the player's animator.
class FootstepSounds : public Engine::Component {
public:
    // Designer values, in declaration order.
    /// Layers the foot ray may hit.
    Engine::LayerMask _layers{Engine::Physics::DefaultRaycastLayers};
    /// Surfaces and their clips, searched in order; an entry without clips ends the search.
    std::vector<TextureType> _textureTypes;
    /// The source the footsteps play on.
    Engine::Ref<Engine::AudioSource> _audioSource;

    /// Seconds left in the lockout after a step.
    float elapsedTime = 0.0f;
    /// A step may sound now.
    bool canBePlayed = true;

    static void Reflect(Engine::TypeBuilder<FootstepSounds>& t);

    /// The splat weights of the active terrain's cell under `worldPos`, one per layer. A point
    /// beyond the map reads the nearest edge cell; empty without an active terrain.
    static std::vector<float> GetTextureMix(Engine::Vector3 worldPos);
    /// The layer of the largest weight under `worldPos`; the first of equal weights wins; 0 when
    /// all are 0 or there are none.
    static int GetMainTexture(Engine::Vector3 worldPos);
    /// The same on given weights.
    static int MainLayer(const std::vector<float>& weights);

private:
    void PlayFootstepSound();
    Engine::Task ElapseTime();
    void PlayMeshSound(const Engine::MeshRenderer& renderer);
    void PlayTerrainSound(const Engine::Terrain& terrain, Engine::Vector3 hitPoint);
    /// A uniform index in [0, count).
    std::size_t PickClip(std::size_t count);
    void PlaySound(Engine::AudioSource* source, const std::shared_ptr<Engine::AudioClip>& clip,
                   bool randomizePitch, float randomPitchMin, float randomPitchMax);

    /// The clip and pitch of a step come from a stream of their own, fixed-seeded: how often feet
    /// touch which ground is no business of the gameplay's random numbers (a seeded run stays
    /// the same run whatever sounds are set up).
    std::minstd_rand _soundRandom{0x5eedu};
};

}  // namespace Harnvik
