/*
 * Tests the app layer around the game: the frame-time summary, command-line parsing, the start
 * settings built from the options file and the flags, and the services that follow live options
 * and keys. Parsing and settings are plain calls, checked mostly with tables of cases. The
 * services are added to a world without a window, which the tests move on step by step after
 * injecting key events or changing options. OptionsStore and Screen are shared by the whole
 * process, so tests that change the store reset it, and the full-screen test sets its own starting
 * resolution.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/ApplyOptions.h"
#include "app/DesktopKeys.h"
#include "app/FrameTimeHistogram.h"
#include "app/LiveOptions.h"
#include "app/Options.h"
#include "app/VehicleTelemetry.h"
#include "game/menus/OptionsStore.h"
#include "platform/EngineServices.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Text.h"
#include "tests/game/vehicles/CarYard.h"
#include "tests/support/TempDataFolder.h"

namespace {

using Harnvik::FrameTimeHistogram;
using Harnvik::Options;

// The summary's median and worst frame match the exact ones of the frames counted, in memory that
// does not grow with the run (it used to keep 8 bytes for every frame).
TEST(FrameTimeHistogram, MedianAndWorstMatchTheExactFigures) {
    // The fixed seed gives the same long run each time with a given standard library, so a failure
    // can be repeated.
    std::mt19937 random(7);
    // The third run covers bad input and close values: the -1.0 counts as 0, which sorts to 0, 0,
    // 12.34, 12.35, 250, so the median is 12.34 and must not be taken for its neighbour 0.01 ms
    // away.
    const std::vector<std::vector<double>> runs = {
        {16.7},
        {1.0, 2.0, 3.0},
        {0.0, -1.0, 250.0, 12.34, 12.35},
        [&] {
            std::vector<double> ms(100000);
            // Log-normal times are positive with a long tail of slow frames, like real ones; the
            // middle lies near e^2.5, about 12 ms.
            std::lognormal_distribution<double> frame(2.5, 0.6);
            for (double& m : ms) m = frame(random);
            // Far above anything the distribution is likely to give, so this single frame has to
            // come back from Worst() unrounded.
            ms[5] = 20000.0;  // one long hitch
            return ms;
        }(),
    };
    for (const std::vector<double>& run : runs) {
        FrameTimeHistogram histogram;
        for (const double ms : run) histogram.Add(ms);
        std::vector<double> sorted = run;
        // Negative times are raised to 0 here as well, because the histogram is expected to count
        // them as 0 and not drop them; Count() below still includes them.
        for (double& m : sorted) m = std::max(m, 0.0);
        std::sort(sorted.begin(), sorted.end());
        // For an even count this is the upper of the two middle values: with 100000 frames it is
        // index 50000, not an average of two.
        const double median = sorted[sorted.size() / 2];
        EXPECT_EQ(histogram.Count(), run.size());
        EXPECT_EQ(histogram.Worst(), sorted.back());
        // The median may be off by 0.005 ms below 100 ms and by 0.5 ms from there up, while the
        // worst frame must match exactly. The 1e-9 leaves room for floating-point rounding. The
        // medians of these runs are all below 100, so the finer limit applies.
        EXPECT_NEAR(histogram.Median(), median, median < 100.0 ? 0.005 + 1e-9 : 0.5 + 1e-9);
    }
    // With no frames there is no middle value, and the answer is 0.
    EXPECT_EQ(FrameTimeHistogram().Median(), 0.0);
    // Checked when compiling: the object must stay below 102,400 bytes, while the longest run
    // above takes 800,000 bytes as doubles. sizeof sees only what is stored in the object itself,
    // not memory it might allocate.
    static_assert(sizeof(FrameTimeHistogram) < 100 * 1024);
}

// An empty folder name is an error that names the flag, not a silent fall back to some default
// folder.
TEST(Options, EmptyDataDirIsRefused) {
    std::string error;
    EXPECT_FALSE(Harnvik::ParseOptions({"--data-dir", ""}, error));
    EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;
    // The string is used again, so the old message is removed before the call that should succeed.
    error.clear();
    const auto options = Harnvik::ParseOptions({"--data-dir", "saves"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->dataDir, "saves");
}

// Output files are checked before the run: each unwritable place is one line naming the flag.
TEST(Options, UnwritableOutputsAreFoundBeforeTheRun) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("harnvik-app-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // This file plays two parts: an existing output that may be overwritten, and, in the last
    // case, a parent that is not a folder and so cannot hold out.png.
    std::ofstream(dir / "file") << "x";
    struct Case {
        std::string path;
        bool writable;
    };
    const Case cases[] = {
        {(dir / "new.json").string(), true},
        {(dir / "file").string(), true},
        {dir.string(), false},
        {(dir / "missing" / "out.png").string(), false},
        {(dir / "file" / "out.png").string(), false},
    };
    for (const Case& c : cases) {
        for (const char* flag : {"--dump-state", "--screenshot", "--record"}) {
            SCOPED_TRACE(std::string(flag) + " " + c.path);
            std::string error;
            const auto options = Harnvik::ParseOptions({flag, c.path}, error);
            // Parsing succeeds even for the unwritable paths. Only CheckOutputPaths looks at the
            // disk, so the two calls have to be made in this order.
            ASSERT_TRUE(options);
            EXPECT_EQ(Harnvik::CheckOutputPaths(*options, error), c.writable);
            if (!c.writable) {
                EXPECT_NE(error.find(flag), std::string::npos) << error;
                EXPECT_NE(error.find(c.path), std::string::npos) << error;
            }
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "new.json"));  // checking creates nothing
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {
// The options file as a player left it, loaded as at start.
Harnvik::GameOptions LoadOptions(const TestSupport::TempDataFolder& data, const std::string& json) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load() reads it.
    std::ofstream(data.Path() / "options.json") << json;
    EXPECT_EQ(Harnvik::OptionsStore::Load(), Harnvik::OptionsStore::LoadResult::Loaded);
    // Taken as a copy, because Current() gives the shared store's own object and the reset on the
    // next line would change it under the caller.
    Harnvik::GameOptions loaded = Harnvik::OptionsStore::Current();
    Harnvik::OptionsStore::ResetForTests();
    return loaded;
}
}  // namespace

// Each graphics option of the file reaches the window, the renderer and the main loop at start.
TEST(StartSettings, TheOptionsFileIsAppliedAtStart) {
    TestSupport::TempDataFolder data;
    std::string error;
    // A command line without flags, so nothing in it overrides the file and the values checked
    // below come from the options alone.
    const Options plain = *Harnvik::ParseOptions({}, error);

    // The percentages become fractions: renderScalePercent 50 is a scale of 0.5 and masterVolume
    // 25 a volume of 0.25. With frameCap 144 the target frame time is 1000 / 144, about 6.94 ms.
    auto start = Harnvik::MakeStartSettings(
        LoadOptions(data, R"({"width": 1600, "height": 900, "displayMode": "fullscreen", "vsync": false,
                              "frameCap": 144, "shadowQuality": "off", "renderScalePercent": 50,
                              "masterVolume": 25, "graphicsQuality": "high", "antiAliasing": "msaa4x", "dynamicResolution": true})"),
        plain);
    EXPECT_EQ(start.window.width, 1600);
    EXPECT_EQ(start.window.height, 900);
    EXPECT_TRUE(start.window.fullscreen);
    EXPECT_FALSE(start.window.vsync);
    EXPECT_EQ(start.frameCap, 144);
    EXPECT_FALSE(start.render.shadows);
    EXPECT_FLOAT_EQ(start.render.renderScale, 0.5f);
    EXPECT_EQ(start.render.quality, Engine::RenderQuality::High);
    EXPECT_FLOAT_EQ(start.masterVolume, 0.25f);
    EXPECT_EQ(start.render.msaaSamples, 4);
    EXPECT_TRUE(start.render.dynamicResolution);
    EXPECT_FLOAT_EQ(start.render.targetFrameMs, 1000.0f / 144.0f) << "slow means slower than the cap";

    // Keys left out of the file take their defaults, which is why vsync is on and the window is
    // not full screen again. "low" keeps shadows on with a 512 map, unlike "off", and a cap of 0
    // means no cap, so the target falls back to 1000 / 60, about 16.67 ms.
    start = Harnvik::MakeStartSettings(
        LoadOptions(data, R"({"shadowQuality": "low", "frameCap": 0, "antiAliasing": "msaa2x"})"), plain);
    EXPECT_EQ(start.render.msaaSamples, 2);
    EXPECT_FLOAT_EQ(start.render.targetFrameMs, 1000.0f / 60.0f) << "uncapped aims at 60";
    EXPECT_TRUE(start.render.shadows);
    EXPECT_EQ(start.render.shadowMapSize, 512);
    EXPECT_EQ(start.frameCap, 0);
    EXPECT_TRUE(start.window.vsync);
    EXPECT_FALSE(start.window.fullscreen);

    // Defaults are the game's fixed behaviour before there were options.
    start = Harnvik::MakeStartSettings(Harnvik::GameOptions{}, plain);
    // Untouched renderer settings serve as the expected values, so these checks follow the
    // renderer's defaults when they change instead of repeating their numbers.
    const Engine::RenderServiceSettings renderer;
    EXPECT_EQ(start.window.width, 1280);
    EXPECT_EQ(start.window.height, 720);
    EXPECT_EQ(start.frameCap, 60);
    EXPECT_TRUE(start.render.shadows);
    EXPECT_EQ(start.render.shadowMapSize, renderer.shadowMapSize);
    EXPECT_EQ(start.render.shadowDistance, renderer.shadowDistance);
    EXPECT_EQ(start.render.renderScale, 1.0f);
    EXPECT_EQ(start.render.msaaSamples, renderer.msaaSamples);
    EXPECT_FALSE(start.render.dynamicResolution) << "auto, and no renderer known yet";
    EXPECT_EQ(start.render.quality, renderer.quality);
}

// "auto" (the default) turns dynamic resolution on only in software; the player's own
// true/false, as older files have it, stays as set whatever the renderer.
TEST(StartSettings, DynamicResolutionAutoFollowsTheRenderer) {
    TestSupport::TempDataFolder data;
    struct Case {
        const char* file;
        Harnvik::DynamicResolutionMode mode;
        bool onGraphicsCard, inSoftware;
        float floor;
    };
    // The last column is the lowest scale that dynamic resolution may reach. In auto it is 0.7,
    // but a player who already chose 60 percent gets 0.6, as the floor must not lie above the
    // chosen scale. An explicit true or false leaves it at 0.5.
    const Case cases[] = {
        {"{}", Harnvik::DynamicResolutionMode::Auto, false, true, 0.7f},
        {R"({"dynamicResolution": "auto"})", Harnvik::DynamicResolutionMode::Auto, false, true, 0.7f},
        {R"({"dynamicResolution": true})", Harnvik::DynamicResolutionMode::On, true, true, 0.5f},
        {R"({"dynamicResolution": false})", Harnvik::DynamicResolutionMode::Off, false, false, 0.5f},
        {R"({"dynamicResolution": "auto", "renderScalePercent": 60})", Harnvik::DynamicResolutionMode::Auto, false,
         true, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Harnvik::GameOptions options = LoadOptions(data, c.file);
        EXPECT_EQ(options.dynamicResolution, c.mode);
        // Two fresh settings objects, so what the first call sets cannot leak into the second. The
        // last argument of ApplyGraphics says whether the renderer runs in software.
        Engine::RenderServiceSettings card, software;
        Harnvik::ApplyGraphics(options, card, false);
        Harnvik::ApplyGraphics(options, software, true);
        EXPECT_EQ(card.dynamicResolution, c.onGraphicsCard);
        EXPECT_EQ(software.dynamicResolution, c.inSoftware);
        EXPECT_FLOAT_EQ(software.minRenderScale, c.floor);
    }
    // The match is on part of the name and ignores case, as the last entry shows.
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "LLVMPIPE"})
        EXPECT_TRUE(Engine::IsSoftwareRendererName(name)) << name;
    // The word Mesa alone does not mean software, since it also appears in a graphics card's name
    // here. An empty name counts as a graphics card.
    for (const char* name : {"Mesa Intel(R) UHD Graphics 620", "AMD Radeon RX 580", ""})
        EXPECT_FALSE(Engine::IsSoftwareRendererName(name)) << name;
}

TEST(StartSettings, TheCommandLineWinsOverTheOptionsFile) {
    Harnvik::GameOptions options;
    options.width = 1600;
    options.height = 900;
    options.displayMode = Harnvik::DisplayMode::Borderless;
    std::string error;
    // Both the size and the display mode are given on the command line, so 800 x 600 in a window
    // replaces 1600 x 900 borderless. Without a GL flag the choice stays Auto.
    auto start = Harnvik::MakeStartSettings(
        options, *Harnvik::ParseOptions({"--resolution=800x600", "--windowed"}, error));
    EXPECT_EQ(start.window.width, 800);
    EXPECT_EQ(start.window.height, 600);
    EXPECT_FALSE(start.window.fullscreen);
    EXPECT_EQ(start.window.gl, Engine::GlChoice::Auto);
    options.displayMode = Harnvik::DisplayMode::Window;
    // The opposite direction: the flag turns a windowed option into full screen. No resolution
    // flag is given, so the width must still be the options' 1600 and not the parser's default.
    start = Harnvik::MakeStartSettings(options, *Harnvik::ParseOptions({"--fullscreen", "--gles"}, error));
    EXPECT_TRUE(start.window.fullscreen);
    EXPECT_EQ(start.window.width, 1600);
    EXPECT_EQ(start.window.gl, Engine::GlChoice::Es);
}

// Volumes, focus silence and the crosshair's colour hold from the first frame of every scene and
// follow the options as they change; a lost focus silences only while the option says so.
TEST(LiveOptions, VolumeGroupsFocusAndCrosshair) {
    // Declared before the world, so it is destroyed after the world and its services: the store is
    // reset only when LiveOptions is gone, and also when the test ends early.
    struct Reset {
        ~Reset() { Harnvik::OptionsStore::ResetForTests(); }
    } reset;
    Engine::RegisterEngineTypes();
    Engine::World world;
    const auto services = Engine::AddEngineServices(world, nullptr, true);
    // The raw pointer is taken before ownership moves to the world; it stays valid while the world
    // keeps the service.
    auto owned = std::make_unique<Harnvik::LiveOptions>(world);
    Harnvik::LiveOptions* live = owned.get();
    world.AddService(std::move(owned));
    // A reference into the shared store. The lines below change options simply by writing to it,
    // and the service has to pick that up in the next Step without being told.
    Harnvik::GameOptions& o = Harnvik::OptionsStore::Current();
    o.effectsVolume = 50;
    o.uiVolume = 20;
    o.crosshairColour = "#FF8000";
    // Builds a small HUD of the kind a scene brings: white text with alpha 0.9, so the checks can
    // tell a new colour from a lost alpha.
    auto crosshair = [&world] {
        Engine::Node* canvas = world.CreateNode("Canvas");
        auto* text = world.CreateNode("Crosshair", canvas)->AddComponent<Engine::Text>();
        text->color = {1, 1, 1, 0.9f};
        return text;
    };
    Engine::Text* first = crosshair();
    world.Step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(services.audio->GroupVolume(Engine::AudioGroup::Effects), 0.5f);
    EXPECT_FLOAT_EQ(services.audio->GroupVolume(Engine::AudioGroup::UI), 0.2f);
    // #FF8000 has 0x80 as its green byte, which is 128 / 255, about 0.502.
    EXPECT_FLOAT_EQ(first->color.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(first->color.b, 0.0f);
    EXPECT_FLOAT_EQ(first->color.a, 0.9f) << "the HUD's own alpha stays";

    struct Focus {
        bool focused, muteOption, silenced;
    };
    // Sound is silenced in one combination only, focus lost with the option on. The other two
    // cases change one of these each and must also lift the silence left by the case before.
    for (const Focus& f : {Focus{false, true, true}, Focus{false, false, false}, Focus{true, true, false}}) {
        o.muteOnFocusLoss = f.muteOption;
        live->SetFocused(f.focused);
        world.Step(1.0 / 60.0);
        EXPECT_EQ(services.audio->Silenced(), f.silenced) << f.focused << f.muteOption;
    }
    o.uiVolume = 70;
    world.Step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(services.audio->GroupVolume(Engine::AudioGroup::UI), 0.7f) << "changes apply at once";

    // The next scene's HUD takes the colour too.
    world.Destroy(first->GetNode().Parent());
    world.Step(1.0 / 60.0);
    o.crosshairColour = "#00FF00";
    Engine::Text* second = crosshair();
    // 31 steps of 1/60 s are a little over half a second, so the service need not notice a
    // crosshair that appears later in the very next frame.
    for (int i = 0; i < 31; ++i) world.Step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(second->color.r, 0.0f);
    EXPECT_FLOAT_EQ(second->color.g, 1.0f);
}

// F4 shows the driven car's figures: rear-wheel drive puts the torque on the rear wheels, the
// car gathers speed, the springs carry it part way in. Nothing is made before it is asked for
// while driving; leaving the car hides it and the next drive brings it back.
TEST(VehicleTelemetry, F4ShowsTheDrivenCarsWheelsAndSpeed) {
    HarnvikTest::WheelYard yard;
    HarnvikTest::Car car = HarnvikTest::MakeCar({0, 0.6f, 0}, 0.0f, false);
    ASSERT_NE(car.node, nullptr);
    car.drive->driveType = Harnvik::DriveType::RearWheelDrive;
    car.drive->maxTorque = 400.0f;
    auto owned = std::make_unique<Harnvik::VehicleTelemetry>(yard.world);
    Harnvik::VehicleTelemetry* telemetry = owned.get();
    yard.world.AddService(std::move(owned));
    // Press and release go into separate steps, so the key is seen going down and is up again
    // before the next call.
    auto pressF4 = [&] {
        yard.services.input->Inject(Engine::InputEvent::KeyDown(Engine::KeyCode::F4));
        yard.Step();
        yard.services.input->Inject(Engine::InputEvent::KeyUp(Engine::KeyCode::F4));
        yard.Step();
    };
    // The car exists but cannot be driven yet, so this F4 must neither show nor create the panel.
    yard.Step(40);
    pressF4();
    EXPECT_EQ(yard.world.FindNode("VehicleTelemetry"), nullptr) << "on foot F4 does nothing";

    // Stands in for getting into the car; the same switch is used below for getting out and in
    // again.
    car.vehicle->SetCanBeDriven(true);
    yard.input->Set(0.0f, 1.0f, false);
    yard.Step(31);
    pressF4();
    EXPECT_TRUE(telemetry->Shown());
    yard.Step(120);
    // stof reads the number at the start of the text and stops at the unit, so the speed has to
    // come first.
    EXPECT_GT(std::stof(telemetry->SpeedText()), 5.0f) << telemetry->SpeedText();
    EXPECT_NE(telemetry->SpeedText().find("km/h"), std::string::npos);
    // Corners 0 and 1 are the front wheels, 2 and 3 the rear ones, in the order of the labels
    // below.
    for (std::size_t corner = 0; corner < 4; ++corner) {
        const std::string line = telemetry->WheelText(corner);
        SCOPED_TRACE(line);
        EXPECT_EQ(line.substr(0, 2), (std::array<const char*, 4>{"FL", "FR", "RL", "RR"}[corner]));
        // The two leading spaces matter: without them "0 Nm" would also be found inside "400 Nm",
        // and a driven front wheel would pass.
        EXPECT_NE(line.find(corner < 2 ? "  0 Nm" : "  400 Nm"), std::string::npos);
        EXPECT_NE(line.find("slip 0.0"), std::string::npos) << "rolling straight, nothing slides";
        const auto travel = line.find("travel ");
        ASSERT_NE(travel, std::string::npos);
        // "travel " has 7 characters, so the number starts right after it; stoi stops at the first
        // character that is not a digit.
        const int percent = std::stoi(line.substr(travel + 7));
        // Both limits are exclusive, so a spring that hangs free at 0 or is pressed in fully at
        // 100 fails.
        EXPECT_GT(percent, 5);
        EXPECT_LT(percent, 95);
    }
    pressF4();
    EXPECT_FALSE(telemetry->Shown());
    pressF4();
    EXPECT_TRUE(telemetry->Shown());
    // F4 is not pressed again from here on. Leaving must hide the panel within one step, and the
    // player's choice to show it must outlast the time out of the car.
    car.vehicle->SetCanBeDriven(false);
    yard.Step();
    EXPECT_FALSE(telemetry->Shown()) << "out of the car";
    car.vehicle->SetCanBeDriven(true);
    yard.Step(31);
    EXPECT_TRUE(telemetry->Shown()) << "the next drive shows it again";
}

TEST(Options, SafeAreaTakesFourPixelCounts) {
    struct Case {
        const char* value;
        bool ok;
        std::array<int, 4> want;
    };
    // The refused values are too few numbers, too many, a negative one, an empty field, letters,
    // and a count that is too large. Their last member is a filler, since it is compared only when
    // parsing succeeds.
    for (const Case& c :
         {Case{"132,0,0,0", true, {132, 0, 0, 0}}, Case{"1,2,3,4", true, {1, 2, 3, 4}},
          Case{"1,2,3", false, {}}, Case{"1,2,3,4,5", false, {}}, Case{"-1,0,0,0", false, {}},
          Case{"1,,3,4", false, {}}, Case{"a,b,c,d", false, {}}, Case{"5000,0,0,0", false, {}}}) {
        std::string error;
        const auto options = Harnvik::ParseOptions({"--safe-area", c.value}, error);
        EXPECT_EQ(options.has_value(), c.ok) << c.value;
        if (options) {
            EXPECT_EQ(options->safeArea, c.want) << c.value;
        } else {
            // A refused value must also be explained by a message that names the flag.
            EXPECT_NE(error.find("--safe-area"), std::string::npos) << error;
        }
    }
}

// "--flag=value" means "--flag value"; flags without a value refuse one.
TEST(Options, ValuesAfterAnEqualsSign) {
    std::string error;
    // Both ways of giving a value are mixed on purpose. "a=b" follows --data-dir as an argument of
    // its own, so its equals sign belongs to the folder name and must not be split.
    const auto options =
        Harnvik::ParseOptions({"--frames=600", "--level=3", "--log-file=run.log", "--data-dir", "a=b",
                               "--version", "--seed=7", "--content-dir=/opt/game"},
                              error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->frames, 600);
    EXPECT_EQ(options->level, 3);
    EXPECT_EQ(options->logFile, "run.log");
    EXPECT_EQ(options->dataDir, "a=b");
    EXPECT_TRUE(options->version);
    EXPECT_EQ(options->seed, 7u);
    EXPECT_EQ(options->contentDir, "/opt/game");
    // No --resolution was given. Start settings need to know this, so that the size from the
    // options file is not replaced by a default.
    EXPECT_FALSE(options->resolutionGiven);

    // The whole message is compared, so a change of wording in the parser has to be made here too.
    // An equals sign with nothing after it counts as an empty value, not a missing one. For --pad
    // with --touch the message keeps its own order, whichever flag came first.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--headless=1"}, "--headless takes no value, got '1'"},
        {{"--frames="}, "--frames wants a whole number of frames, got ''"},
        {{"--fullscreen", "--windowed"}, "--fullscreen and --windowed ask for opposite things; give one"},
        {{"--pad", "--touch"}, "--touch and --pad name two ways to play; give one"},
        {{"--nope=3"}, "unknown flag '--nope' (see --help)"},
        {{"--content-dir="}, "--content-dir wants a folder, got an empty value"},
    };
    for (const auto& [args, message] : refused) {
        error.clear();
        EXPECT_FALSE(Harnvik::ParseOptions(args, error));
        EXPECT_EQ(error, message);
    }
}

// F3 shows and hides the frame-time overlay, F11 and Alt+Enter toggle full screen; the overlay is
// made only when first asked for.
TEST(DesktopKeys, OverlayAndFullScreenKeys) {
    TestSupport::TempDataFolder data;
    Engine::RegisterEngineTypes();
    Engine::World world;
    // Full screen is state of the whole process, so it is set to off here rather than taken from
    // whatever ran before.
    Engine::Screen::SetResolution(1280, 720, false);
    const auto services = Engine::AddEngineServices(world, nullptr, true);
    auto keys = std::make_unique<Harnvik::DesktopKeys>(world, data.Path().string());
    Harnvik::DesktopKeys* desktop = keys.get();
    world.AddService(std::move(keys));
    // All events in the list are injected before the one Step, so they arrive in the same frame;
    // keys that must follow each other need separate calls.
    auto frame = [&](std::initializer_list<Engine::InputEvent> events) {
        for (const auto& e : events) services.input->Inject(e);
        world.Step(1.0 / 60.0);
    };
    using Engine::InputEvent;
    using Engine::KeyCode;
    // Some frames without keys show that running alone does not create the overlay node.
    for (int i = 0; i < 5; ++i) frame({});
    EXPECT_EQ(world.FindNode("FrameTimeOverlay"), nullptr);
    frame({InputEvent::KeyDown(KeyCode::F3)});
    frame({InputEvent::KeyUp(KeyCode::F3)});
    EXPECT_TRUE(desktop->OverlayShown());
    EXPECT_NE(desktop->OverlayText().find(" fps  "), std::string::npos) << desktop->OverlayText();
    EXPECT_NE(desktop->OverlayText().find("1% low"), std::string::npos) << desktop->OverlayText();
    frame({InputEvent::KeyDown(KeyCode::F3)});
    frame({InputEvent::KeyUp(KeyCode::F3)});
    EXPECT_FALSE(desktop->OverlayShown());

    EXPECT_FALSE(Engine::Screen::FullScreen());
    frame({InputEvent::KeyDown(KeyCode::F11)});
    frame({InputEvent::KeyUp(KeyCode::F11)});
    EXPECT_TRUE(Engine::Screen::FullScreen());
    frame({InputEvent::KeyDown(KeyCode::Return)});  // Enter alone does nothing
    frame({InputEvent::KeyUp(KeyCode::Return)});
    EXPECT_TRUE(Engine::Screen::FullScreen());
    // Alt goes down a frame earlier and is still held when Return arrives. The same Return without
    // Alt changed nothing just above, so it is the held key that makes the difference.
    frame({InputEvent::KeyDown(KeyCode::LeftAlt)});
    frame({InputEvent::KeyDown(KeyCode::Return)});
    frame({InputEvent::KeyUp(KeyCode::Return), InputEvent::KeyUp(KeyCode::LeftAlt)});
    EXPECT_FALSE(Engine::Screen::FullScreen());
}

TEST(DesktopKeys, ScreenshotNamesAndOnePercentLow) {
    TestSupport::TempDataFolder data;
    const std::string folder = data.Path().string();
    const std::time_t t = 1798113600;  // 2026-12-24 12:00:00 UTC
    const std::string first = Harnvik::DesktopKeys::ScreenshotPath(folder, t);
    EXPECT_EQ(first, folder + "/harnvik-20261224-120000.png");
    // The name is now taken, so a second screenshot within the same second has to get the suffix
    // -2 instead of overwriting the first.
    std::ofstream(first) << "x";
    EXPECT_EQ(Harnvik::DesktopKeys::ScreenshotPath(folder, t), folder + "/harnvik-20261224-120000-2.png");

    std::array<float, 600> ms{};
    ms.fill(10.0f);
    // Every frame takes 10 ms, so the slowest ones do too: 1000 / 10 is 100 fps.
    EXPECT_NEAR(Harnvik::DesktopKeys::OnePercentLowFps(ms, 600), 100.0, 1e-6);
    // The slow frames sit at 0, 50 and so on up to 300, spread out so that the result cannot
    // depend on them being neighbours.
    for (int i = 0; i < 7; ++i) ms[static_cast<std::size_t>(i * 50)] = 50.0f;  // 7 slow frames of 600
    // One percent of 600 frames is 6. With 7 slow frames the slowest 6 are all 50 ms, and 1000 /
    // 50 gives 20 fps; the fast frames must not raise it.
    EXPECT_NEAR(Harnvik::DesktopKeys::OnePercentLowFps(ms, 600), 20.0, 1e-6);
    // The second argument is how many samples count. With 0 the filled array is ignored and the
    // result is 0 rather than a division by zero.
    EXPECT_EQ(Harnvik::DesktopKeys::OnePercentLowFps(ms, 0), 0.0);
}
