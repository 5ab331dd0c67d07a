#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Registry.h"

namespace Engine {
class AudioClip;
class Texture;
}  // namespace Engine

namespace Harnvik {

/// One footstep surface: the textures that count as it and the clips to step on it with.
struct TextureType {
    /// A label for the designer; the code does not read it.
    std::string name;
    std::vector<std::shared_ptr<Engine::Texture>> textures;
    /// One is chosen at random per step.
    std::vector<std::shared_ptr<Engine::AudioClip>> footstepSounds;

    static void Reflect(Engine::TypeBuilder<TextureType>& t);
};

}  // namespace Harnvik
