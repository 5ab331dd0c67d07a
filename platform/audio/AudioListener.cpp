/*
 * Holds one master volume for the whole process, shared by all listeners and clamped to 0..1 when
 * set.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>

namespace Engine {

namespace {
float g_masterVolume = 1.0f;
}

float AudioListener::Volume() { return g_masterVolume; }

void AudioListener::SetVolume(float volume) { g_masterVolume = std::clamp(volume, 0.0f, 1.0f); }

void AudioListener::Reflect(TypeBuilder<AudioListener>& t) { (void)t; }

}  // namespace Engine
