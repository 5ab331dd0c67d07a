/*
 * Sets up a world for running: registers the engine's types, then builds each service and moves it
 * into the world. The world owns them from then on, so the returned struct only borrows pointers
 * to input, render and audio. The window is shared by the window service and the renderer, and
 * whether it is open decides if pointer devices and pads are set up.
 */
#include "platform/EngineServices.h"

#include "platform/animation/AnimationService.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/AudioTypes.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/ContentTypes.h"
#include "platform/core/Asset.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputTypes.h"
#include "platform/input/SdlInputFeed.h"
#include "platform/input/SdlPadService.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Window.h"
#include "platform/store/ConfigFolder.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/PadNavigation.h"
#include "platform/ui/UiService.h"
#include "platform/ui/UiTypes.h"

namespace Engine {
namespace {
/// Writes changed preferences to disk at the end of every frame.
class PreferenceFlush : public EngineService {
    void EndFrame() override { PlayerPrefs::FlushIfDirty(); }
};
}  // namespace

void RegisterEngineTypes() {
    RegisterContentTypes();
    RegisterPhysicsTypes();
    RegisterNavigationTypes();
    RegisterAnimationTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterInputTypes();
    RegisterAudioTypes();
}

EngineServices AddEngineServices(World& world, std::shared_ptr<Window> window, bool nullAudio,
                                 RenderServiceSettings renderSettings) {
    EngineServices out;
    // The window is copied here, not moved, because the checks below and the renderer still need
    // it.
    world.AddService(std::make_unique<WindowService>(window));
    auto input = std::make_unique<InputService>();
    // The raw pointer must be taken before the move, which leaves the local unique_ptr null.
    out.input = input.get();
    // Runs while the input service is still held locally; after the move below, dereferencing it
    // would be invalid. The null test comes first so that a run without a window passes through.
    if (window && window->IsOpen()) ReportSdlPointerDevices(*input);
    world.AddService(std::move(input));
    // Pads come with a window, like the keyboard; headless runs read pads from replays only.
    if (window && window->IsOpen())
        world.AddService(std::make_unique<SdlPadService>(Assets::ContentPath("gamecontrollerdb.txt"),
                                                         ConfigFolder::Path() + "/gamecontrollerdb.txt"));
    world.AddService(std::make_unique<UiService>());
    world.AddService(std::make_unique<PadNavigation>());
    world.AddService(std::make_unique<PhysicsWorld>());
    world.AddService(std::make_unique<NavigationService>());
    world.AddService(std::make_unique<AnimationService>());
    // The last use of the window. It is moved away here, so code placed below this line would find
    // it null.
    auto render = std::make_unique<RenderService>(std::move(window), renderSettings);
    out.render = render.get();
    world.AddService(std::move(render));
    AudioService::Options audio;
    // Only the flag picks the backend here; the window has no part in the choice.
    audio.backend = nullAudio ? AudioService::Backend::Null : AudioService::Backend::Device;
    auto sound = std::make_unique<AudioService>(audio);
    out.audio = sound.get();
    world.AddService(std::move(sound));
    world.AddService(std::make_unique<PreferenceFlush>());
    InstallSceneLoader(world.Scenes());
    world.Scenes().SetBuildList({"splash", "menu", "play"});
    return out;
}

}  // namespace Engine
