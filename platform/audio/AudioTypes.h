#pragma once

namespace Engine {

/// Registers AudioSource and AudioListener and the WAV loader for AudioClip (content paths
/// such as "sounds/gunshot_rifle.wav").
void RegisterAudioTypes();

}  // namespace Engine
