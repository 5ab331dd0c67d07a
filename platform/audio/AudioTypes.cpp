/*
 * Registers the audio types by name and ties AudioClip to a loader, which resolves a content path,
 * decodes the WAV file there and, on failure, logs the reason and returns a null asset.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace Engine {

void RegisterAudioTypes() {
    Registry::Enum<AudioGroup>("AudioGroup", {{"Effects", AudioGroup::Effects}, {"UI", AudioGroup::UI}});
    Registry::Register<AudioSource>("AudioSource");
    Registry::Register<AudioListener>("AudioListener");
    Assets::RegisterLoader<AudioClip>([](const std::string& path) -> std::shared_ptr<Asset> {
        std::string why;
        auto clip = AudioClip::FromWavFile(Assets::ContentPath(path), why);
        if (!clip) Log::Error("AudioClip: cannot load '" + path + "': " + why);
        return clip;
    });
}

}  // namespace Engine
