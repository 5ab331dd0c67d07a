/*
 * Turns a foot contact into one clip on the shared audio source. PlayFootstepSound starts the
 * lockout, casts a ray down and hands the surface it finds to PlayMeshSound or PlayTerrainSound.
 * Both look the surface's texture up in _textureTypes, and then PickClip and PlaySound draw the
 * clip and the pitch from the same random stream. The terrain path first reduces the splat weights
 * at the hit point to one layer index.
 */
#include "game/player/FootstepSounds.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"
#include "platform/render/Texture.h"

namespace Harnvik {

namespace {
/// How far the foot ray reaches down from one metre above the foot.
constexpr float FootRayLength = 1.3f;
/// Seconds after a step in which the next is dropped.
constexpr float Lockout = 0.15f;

/// A splat-map coordinate: the position's fraction of the terrain's extent times the map's cells,
/// truncated toward zero, then kept inside the map (a point beyond it reads the edge cell).
int Cell(float offset, float extent, int cells) {
    if (cells <= 0) return 0;
    // An offset of 50 on an extent of 200 with 512 cells gives 0.25 * 512 = 128. An extent of zero
    // or less gives cell 0 instead of a division by zero.
    const float scaled = extent > 0.0f ? offset / extent * static_cast<float>(cells) : 0.0f;
    // Converting a non-finite or out-of-range float to int is undefined, so these cases are
    // settled before the cast: positive infinity reads the last cell, NaN and negative infinity
    // the first.
    if (!std::isfinite(scaled)) return scaled > 0.0f ? cells - 1 : 0;
    if (scaled >= static_cast<float>(cells)) return cells - 1;
    if (scaled <= 0.0f) return 0;
    return std::clamp(static_cast<int>(scaled), 0, cells - 1);
}
}  // namespace

void TextureType::Reflect(Engine::TypeBuilder<TextureType>& t) {
    t.Field("name", &TextureType::name)
        .Field("textures", &TextureType::textures)
        .Field("footstepSounds", &TextureType::footstepSounds);
}

void FootstepSounds::Reflect(Engine::TypeBuilder<FootstepSounds>& t) {
    t.Field("_layers", &FootstepSounds::_layers)
        .Field("_textureTypes", &FootstepSounds::_textureTypes)
        .Field("_audioSource", &FootstepSounds::_audioSource)
        .Method("PlayFootstepSound", &FootstepSounds::PlayFootstepSound);
}

std::vector<float> FootstepSounds::GetTextureMix(Engine::Vector3 worldPos) {
    const Engine::Terrain* terrain = Engine::Terrain::Active();
    if (!terrain || !terrain->terrainData) return {};
    const Engine::TerrainData& data = *terrain->terrainData;
    // Splat cells count from the terrain's own position, so that is subtracted from the world
    // point before scaling.
    const Engine::Vector3 corner = terrain->GetPosition();
    const int x = Cell(worldPos.x - corner.x, data.size.x, data.alphamapWidth);
    const int z = Cell(worldPos.z - corner.z, data.size.z, data.alphamapHeight);
    return data.GetAlphamap(x, z);
}

int FootstepSounds::MainLayer(const std::vector<float>& weights) {
    int best = 0;
    float bestWeight = 0.0f;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // The strict comparison keeps the earlier layer on a tie: weights 0.2, 0.4, 0.4 give index
        // 1.
        if (weights[i] > bestWeight) {
            bestWeight = weights[i];
            best = static_cast<int>(i);
        }
    }
    return best;
}

int FootstepSounds::GetMainTexture(Engine::Vector3 worldPos) { return MainLayer(GetTextureMix(worldPos)); }

void FootstepSounds::PlayFootstepSound() {
    if (!canBePlayed) return;
    StartTask("ElapseTime", ElapseTime());
    const Engine::Node& node = GetNode();
    Engine::RaycastHit hit;
    // The ray starts one up-vector above the node and goes straight down in world space, so on an
    // upright node it ends 0.3 below the node's position.
    if (!Engine::Physics::Raycast(node.Position() + node.Up(), Engine::Vector3{0, -1, 0}, hit, FootRayLength,
                                  _layers))
        return;
    if (!hit.collider) return;
    const Engine::Node& ground = hit.collider->GetNode();
    // The renderer is asked for first, so a node carrying both components is treated as a mesh.
    if (const auto* renderer = ground.GetComponent<Engine::MeshRenderer>()) {
        PlayMeshSound(*renderer);
    } else if (const auto* terrain = ground.GetComponent<Engine::Terrain>()) {
        PlayTerrainSound(*terrain, hit.point);
    }
}

Engine::Task FootstepSounds::ElapseTime() {
    canBePlayed = false;
    elapsedTime = Lockout;
    // Time is taken off before each wait. At 0.04 s a frame, 0.15 falls to 0.11, 0.07, 0.03 and
    // -0.01, so stepping is allowed again after four frames.
    while (elapsedTime >= 0.0f) {
        elapsedTime -= Engine::Time::DeltaTime();
        co_await Engine::NextFrame{};
    }
    canBePlayed = true;
}

void FootstepSounds::PlayMeshSound(const Engine::MeshRenderer& renderer) {
    const std::shared_ptr<Engine::Texture>& main = renderer.MainTexture();
    for (const TextureType& type : _textureTypes) {
        if (type.footstepSounds.empty()) return;
        for (const std::shared_ptr<Engine::Texture>& texture : type.textures) {
            // Textures are matched by pointer identity, not by name or content.
            if (main != texture) continue;
            PlaySound(_audioSource.Get(), type.footstepSounds[PickClip(type.footstepSounds.size())], true,
                      0.9f, 1.0f);
        }
    }
}

void FootstepSounds::PlayTerrainSound(const Engine::Terrain& terrain, Engine::Vector3 hitPoint) {
    if (_textureTypes.empty() || !terrain.terrainData) return;
    const int m = GetMainTexture(hitPoint);
    const auto& layers = terrain.terrainData->layers;
    // The index comes from the splat weights and the list from the terrain that was hit, so it is
    // checked against that list before use.
    if (m < 0 || m >= static_cast<int>(layers.size())) return;
    const std::shared_ptr<Engine::Texture>& layerTexture = layers[static_cast<std::size_t>(m)].texture;
    for (const TextureType& type : _textureTypes) {
        if (type.footstepSounds.empty()) return;
        for (const std::shared_ptr<Engine::Texture>& texture : type.textures) {
            if (layerTexture != texture) continue;
            PlaySound(_audioSource.Get(), type.footstepSounds[PickClip(type.footstepSounds.size())], true,
                      0.9f, 1.1f);
        }
    }
}

std::size_t FootstepSounds::PickClip(std::size_t count) {
    // A single clip needs no draw and leaves the random stream where it was. With 4 clips the
    // remainder gives 0 to 3.
    return count > 1 ? static_cast<std::size_t>(_soundRandom() % count) : 0;
}

void FootstepSounds::PlaySound(Engine::AudioSource* source, const std::shared_ptr<Engine::AudioClip>& clip,
                               bool randomizePitch, float randomPitchMin, float randomPitchMax) {
    if (!source) return;
    source->clip = clip;
    if (randomizePitch) {
        // Both ends included.
        const float u = static_cast<float>(_soundRandom() - std::minstd_rand::min()) /
                        static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
        // The draw is scaled to u from 0 to 1, so a range of 0.9 to 1.1 with u = 0.5 plays at 1.0.
        source->pitch = randomPitchMin + (randomPitchMax - randomPitchMin) * u;
    }
    source->Play();
}

}  // namespace Harnvik
