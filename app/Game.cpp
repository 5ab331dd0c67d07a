#include "app/Game.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "app/ApplyOptions.h"
#include "app/CrashHandler.h"
#include "app/DesktopKeys.h"
#include "app/FrameTimeHistogram.h"
#include "app/LiveOptions.h"
#include "app/MenuAutoplay.h"
#include "app/VehicleTelemetry.h"
#include "game/common/GameTypes.h"
#include "game/enemies/GeneratedEnemies.h"
#include "game/enemies/KillTally.h"
#include "game/flow/GameManager.h"
#include "game/input/BindingsStore.h"
#include "game/input/ControlScheme.h"
#include "game/input/DesktopInputController.h"
#include "game/input/Touchpad.h"
#include "game/menus/OptionsStore.h"
#include "game/menus/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/EngineServices.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioListener.h"
#include "platform/content/StateDump.h"
#include "platform/core/Application.h"
#include "platform/core/Asset.h"
#include "platform/core/ContentFolder.h"
#include "platform/core/Log.h"
#include "platform/core/LogFile.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Autoplay.h"
#include "platform/input/Input.h"
#include "platform/render/RenderService.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/scenes/SceneManager.h"
#include "platform/store/ConfigFolder.h"
#include "platform/store/DataFolder.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/StateFolder.h"

namespace Harnvik {
namespace {
using Clock = std::chrono::steady_clock;

/// The scene to start in: --scene, else the play scene for --level, else the build list's first
/// scene that exists, else the engine's sandbox.
std::string FirstScene(const Options& options, const Engine::SceneManager& scenes) {
    if (!options.scene.empty()) return options.scene;
    if (options.level > 0) return "play";
    for (const auto& name : scenes.BuildList()) {
        if (std::filesystem::exists(Engine::Assets::ContentPath("scenes/" + name + ".json"))) return name;
    }
    return "sandbox";
}

/// How a level run stands, for the summary line: its number, the kills counted while it was
/// open (a defeat clears the class-wide count) and its outcome. It remembers the last level
/// played once its scene has gone (a bot that went back to the menu), and counts the wins.
struct LevelReport {
    Engine::Ref<GameManager> manager;
    Engine::Ref<PlayerBehaviour> player;
    int kills = 0;
    /// How those kills were made: by bullet, grenade and car.
    int byCause[3] = {0, 0, 0};
    std::int64_t endedFrame = -1;
    int lastLevel = 0;
    int lastGoal = 0;
    std::string lastOutcome;
    Engine::Ref<GameManager> observed;
    int won = 0;

    bool PlayerDead() const { return player && !player->IsAlive(); }
    void Observe(Engine::World& world, std::int64_t frame) {
        // A scene without a game manager is looked at again once a second, not every frame.
        if (!manager && frame % 60 == 1) {
            manager = world.FindComponent<GameManager>();
            Engine::Node* node = world.FindWithTag("Player");
            player = node ? node->GetComponent<PlayerBehaviour>() : nullptr;
        }
        GameManager* gm = manager.Get();
        if (!gm) return;
        if (!gm->IsGameEnded() && !PlayerDead()) {
            kills = GameManager::deathtoll;
            for (int cause = 0; cause < 3; ++cause)
                byCause[cause] = kills > 0 ? KillTally::Count(static_cast<KillCause>(cause)) : 0;
            endedFrame = -1;
        } else if (endedFrame < 0) {
            endedFrame = frame;
        }
        // A won level stays won while its scene is left by "Main menu" (the panel hides then).
        if (observed != gm) {
            observed = gm;
            lastOutcome.clear();
        }
        const std::string outcome = Outcome();
        if (lastOutcome != "victory") {
            if (outcome == "victory") ++won;
            lastOutcome = outcome;
        }
        lastLevel = gm->nextLevell;
        lastGoal = GameManager::maxno;
    }
    const char* Outcome() const {
        const GameManager* gm = manager.Get();
        if (gm && gm->VictoryPanel && gm->VictoryPanel->ActiveSelf()) return "victory";
        return gm && (gm->IsGameEnded() || PlayerDead()) ? "defeat" : "running";
    }
};

/// A stored level outside 1..60 plays as the game manager reads it; say so once, since a person
/// may wonder why the level looks wrong.
void WarnAboutStoredLevel(const std::string& stored) {
    if (stored.empty()) return;
    int level = 0;
    const char* end = stored.data() + stored.size();
    const auto [ptr, ec] = std::from_chars(stored.data(), end, level);
    if (ec == std::errc() && ptr == end && level >= 1 && level <= 60) return;
    Engine::Log::Info("warning: the stored \"CurrentLevel\" is \"" + stored +
                      "\", not a level from 1 to 60; it is played as stored");
}
}  // namespace

int RunGame(const Options& options) {
    Engine::Application::SetHeadless(options.headless);
    if (!options.dataDir.empty()) {
        Engine::DataFolder::SetOverride(options.dataDir);
        Engine::ConfigFolder::SetOverride(options.dataDir);
        Engine::StateFolder::SetOverride(options.dataDir);
    }
    // Every line also goes to the run log in the state folder (beside the crash logs, where a bug
    // report looks) and to --log-file; both are flushed so a crash keeps what came before.
    CrashHandler::SetFolder(Engine::StateFolder::Path());
    Engine::LogFile runLog;
    std::string runLogError;
    if (runLog.Open(Engine::StateFolder::Path(), "harnvik", {}, runLogError)) {
        runLog.WriteText(VersionLine());
    } else {
        std::fprintf(stderr, "error: %s; the log goes to standard error only\n", runLogError.c_str());
    }
    std::ofstream logFile;
    struct SinkReset {
        ~SinkReset() { Engine::Log::SetSink(nullptr); }
    } sinkReset;
    if (!options.logFile.empty()) {
        logFile.open(options.logFile, std::ios::app);
        if (!logFile) {
            std::fprintf(stderr, "error: --log-file: cannot open '%s'\n", options.logFile.c_str());
            return 2;
        }
    }
    Engine::Log::SetSink([&logFile, &runLog](const Engine::Log::Line& line) {
        runLog.Write(line);
        if (logFile.is_open()) {
            logFile << (line.level == Engine::Log::Level::Error ? "error: " : "") << line.text << '\n';
            logFile.flush();
        }
    });
    std::string contentError;
    const auto content = Engine::ContentFolder::Locate(options.contentDir, contentError);
    if (!content) {
        Engine::Log::Error(contentError);
        return 1;
    }
    Engine::Assets::SetContentRoot(*content);
    runLog.WriteText("content: " + *content + "\n");
    Engine::PlayerPrefs::Load();
    OptionsStore::Load();
    // The bot presses the default keys, so its runs keep the default bindings.
    if (!options.autoplay) BindingsStore::Load();
    const StartSettings start = MakeStartSettings(OptionsStore::Current(), options);
    // Stored settings reach the play scene even in a run in which the settings screen never
    // opens, and a Play or Quit in such a run writes them back rather than the defaults.
    SaveLoad::LoadPlayerPreferences();
    Engine::Random::InitState(options.seedGiven
                                  ? options.seed
                                  : static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()));
    // Levels are stored as decimal text, as the level select writes them.
    if (options.level > 0)
        Engine::PlayerPrefs::SetString("CurrentLevel", std::to_string(options.level));
    else
        WarnAboutStoredLevel(Engine::PlayerPrefs::GetString("CurrentLevel"));

    Engine::World world;
    Engine::RegisterEngineTypes();
    RegisterGameTypes();

    // A window unless headless; without a display the game says so and stops.
    std::shared_ptr<Engine::Window> window;
    if (options.headless) {
        Engine::Screen::SetResolution(start.window.width, start.window.height, false);
    } else {
        window = std::make_shared<Engine::Window>();
        if (!window->Open(start.window)) return 1;
        // A missing or broken icon file has said why; the window keeps the system's icon.
        if (const auto icon = Engine::Texture::LoadFile(Engine::Assets::ContentPath("icons/icon-64.png")))
            window->SetIcon(*icon);
    }
    // A phone's notch and bars tried on a desktop; where the system reports them, that stays.
    if (const auto& s = options.safeArea; s[0] || s[1] || s[2] || s[3])
        Engine::Screen::SetSafeAreaInsets({s[0], s[1], s[2], s[3]});

    const Engine::EngineServices services =
        Engine::AddEngineServices(world, window, options.headless, start.render);
    Engine::AudioListener::SetVolume(start.masterVolume);
    // Dynamic resolution "auto" follows the renderer, known only now that it runs.
    if (services.render->IsSoftwareRenderer()) {
        ApplyGraphics(OptionsStore::Current(), services.render->GetSettings(), true);
        if (services.render->GetSettings().dynamicResolution)
            Engine::Log::Info("Renderer: drawing in software; dynamic resolution holds the frame rate");
    }
    auto live = std::make_unique<LiveOptions>(world);
    if (window)
        window->SetFocusHandler([service = live.get()](bool focused) { service->SetFocused(focused); });
    world.AddService(std::move(live));
    // F12 pictures go to the user's pictures folder, or the data folder (always with --data-dir).
    std::string pictures = options.dataDir.empty() ? DesktopKeys::PicturesFolder() : std::string();
    if (pictures.empty()) pictures = Engine::DataFolder::Path();
    world.AddService(std::make_unique<DesktopKeys>(world, pictures));
    world.AddService(std::make_unique<VehicleTelemetry>(world));
    Engine::InputService* inputService = services.input;
    Engine::RenderService* renderService = services.render;
    Engine::AdService::Settings ads;
    ads.enabled = !options.noAds;
    world.AddService(std::make_unique<Engine::AdService>(world, ads));

    if (!options.replay.empty() && !inputService->StartReplay(options.replay)) return 1;
    if (!options.record.empty() && !inputService->StartRecording(options.record)) return 1;
    // With --pad the pad plays alone, through the desktop controller, even on a touch screen.
    const bool touch = ControlScheme::ChooseTouch(
        options.touch, !options.pad && Engine::Input::TouchSupported(), Engine::Input::MousePresent());
    ControlScheme::SetTouch(touch);
    // The bot queues device events after each frame; the input service applies them at the next.
    if (options.autoplay) {
        Engine::AutoplayService::Settings bot;
        bot.tactics = options.tactics;
        if (touch) {
            bot.touch = true;
            bot.degreesPerPixel = Touchpad::kDragScale * SaveLoad::TouchpadSensitivity();
        }
        if (options.pad) {
            const GameOptions& player = OptionsStore::Current();
            bot.pad = true;
            bot.padLook = {DesktopInputController::kPadLookDegreesPerSecond * player.padLookSensitivity,
                           player.padDeadZone, player.padResponseCurve};
        }
        world.AddService(std::make_unique<Engine::AutoplayService>(*inputService, bot));
    }
    // Without a level to play the bot starts at the splash and goes through the menus, level
    // after level, until the frame limit.
    const bool throughMenus = options.autoplay && options.level == 0 && options.scene.empty();
    if (throughMenus) world.AddService(std::make_unique<MenuAutoplay>(*inputService, touch, options.pad));

    auto& scenes = world.Scenes();
    const std::string first = FirstScene(options, scenes);
    // Until a menu picks the level, starting the play scene with none stored plays level 1.
    if (first == "play" && Engine::PlayerPrefs::GetString("CurrentLevel").empty())
        Engine::PlayerPrefs::SetString("CurrentLevel", "1");
    // The loader has said why in its one error line.
    if (!scenes.LoadNow(first)) return 1;

    // Headless runs are deterministic by default: every frame advances a fixed 1/60 s.
    const double fixedStep = options.fixedFrameTime.value_or(options.headless ? 1.0 / 60.0 : 0.0);
    const auto wallStart = Clock::now();
    auto previous = wallStart;
    std::int64_t frames = 0;
    LevelReport level;
    FrameTimeHistogram frameMs;
    // A bot's run ends two seconds after its level does, with the end panel shown.
    constexpr std::int64_t kAutoplayTailFrames = 120;
    while (!Engine::Application::IsQuitRequested() && (options.frames < 0 || frames < options.frames)) {
        const bool botDone = level.endedFrame >= 0 && frames - level.endedFrame >= kAutoplayTailFrames;
        if (options.autoplay && !throughMenus && botDone) break;
        const auto frameStart = Clock::now();
        double real =
            fixedStep > 0.0 ? fixedStep : std::chrono::duration<double>(frameStart - previous).count();
        if (frames == 0 && fixedStep <= 0.0) real = 1.0 / 60.0;  // the first frame has no previous one
        previous = frameStart;
        world.Step(real);
        ++frames;
        frameMs.Add(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
        level.Observe(world, frames);
        // The player's frame cap holds in every scene, over what a scene asks for.
        const int target = OptionsStore::Current().frameCap;
        if (!options.headless && target > 0) {
            const auto budget = std::chrono::duration<double>(1.0 / target);
            const auto spent = Clock::now() - frameStart;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }

    int exitCode = 0;
    inputService->StopRecording();
    if (!options.screenshot.empty() && !renderService->SaveScreenshot(options.screenshot)) exitCode = 1;
    if (!options.dumpState.empty() && !Engine::WriteStateDump(world, options.dumpState)) exitCode = 1;
    if (Engine::PlayerPrefs::IsDirty()) Engine::PlayerPrefs::Save();
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    std::printf("harnvik: %lld frames, game time %.3f s, wall time %.3f s", static_cast<long long>(frames),
                world.GetClock().time, wall);
    if (level.lastLevel > 0) {
        const double median = frameMs.Median(), worst = frameMs.Worst();
        std::printf(
            ", level %d, kills=%d/%d by bullet:%d grenade:%d car:%d, %s, generated=%d, frame median %.2f ms, "
            "worst %.2f ms",
            level.lastLevel, level.kills, level.lastGoal, level.byCause[0], level.byCause[1],
            level.byCause[2], level.lastOutcome.c_str(), GeneratedEnemies::Count(), median, worst);
        if (throughMenus) std::printf(", levels won %d", level.won);
    }
    std::printf("\n");
    std::fflush(stdout);
    return exitCode;
}

}  // namespace Harnvik
