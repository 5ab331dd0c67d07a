#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Engine {

/// Where the world is heard from: put one on the main camera's node. The first active and
/// enabled listener in scene order is the one used; with none, sound is heard from the
/// origin facing +z.
class AudioListener : public Component {
public:
    /// The master volume, 0..1, scaling every sound.
    static float Volume();
    /// Clamped to 0..1.
    static void SetVolume(float volume);

    static void Reflect(TypeBuilder<AudioListener>& t);
};

}  // namespace Engine
