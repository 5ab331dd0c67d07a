// Reading content: a 5,000-node scene (goal <= 200 ms) and repeated template instantiation.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/content/ContentLoader.h"
#include "platform/content/ContentTypes.h"
#include "platform/content/Prefab.h"
#include "platform/core/Asset.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {
// Times three content jobs: building detached nodes from a scene's JSON text, doing the same and
// attaching them to a world, and instantiating a template. Each benchmark first creates a
// BenchContent, which registers the component types and points the global content root at a
// temporary folder holding the barrel template. BigScene then writes the scene text that refers to
// that template, so the text loads only while a BenchContent is alive. Cleanup between iterations
// runs with the timer paused.
struct BenchProp : Component {
    float mass = 1.0f;
    Vector3 size{1, 1, 1};
    Color tint;
    std::string label;
    Ref<Node> next;
    // These strings are the keys used in the template and scene JSON, so renaming one means
    // changing the JSON text below too.
    static void Reflect(TypeBuilder<BenchProp>& t) {
        t.Field("mass", &BenchProp::mass)
            .Field("size", &BenchProp::size)
            .Field("tint", &BenchProp::tint)
            .Field("label", &BenchProp::label)
            .Field("next", &BenchProp::next);
    }
};
struct BenchRoom : Component {
    // Filled from a JSON array of node paths, so a load also covers lists of references, not just
    // single ones.
    std::vector<Ref<Node>> doors;
    int index = 0;
    static void Reflect(TypeBuilder<BenchRoom>& t) {
        t.Field("doors", &BenchRoom::doors).Field("index", &BenchRoom::index);
    }
};

/// A content folder of its own, with a three-node barrel template.
struct BenchContent {
    std::string root;
    // Member initializers run before the constructor body, so this captures the old root before
    // SetContentRoot replaces it.
    std::string previousRoot = Assets::ContentRoot();
    BenchContent() {
        Registry::Register<BenchProp>("BenchProp");
        Registry::Register<BenchRoom>("BenchRoom");
        RegisterContentTypes();
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string, and afterwards it holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "harnvik-bench-XXXXXX").string();
        root = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
        std::filesystem::create_directories(root + "/templates");
        // The temporary stream closes at the end of this statement, so the template is complete on
        // disk before anything loads it.
        std::ofstream(root + "/templates/barrel.json") << R"({"root": {"name": "Barrel", "tag": "Metal",
            "components": [{"type": "BenchProp", "mass": 40, "next": "Lid"}],
            "children": [{"name": "Lid", "position": [0, 1, 0], "components": [{"type": "BenchProp", "next": ".."}]},
                         {"name": "Base", "components": [{"type": "BenchProp", "size": [1, 0.1, 1]}]}]}})";
        Assets::SetContentRoot(root);
        Assets::ClearCache();
    }
    ~BenchContent() {
        Assets::ClearCache();
        Assets::SetContentRoot(previousRoot);
        // With an error code, remove_all reports a file system failure here instead of throwing
        // out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

/// 100 rooms, each with 40 props and 3 barrels (3 nodes each): 5,000 nodes, 4,900 components.
std::string BigScene() {
    std::string s = R"({"nodes": [)";
    for (int r = 0; r < 100; ++r) {
        if (r) s += ",";
        // The doors name children that come later in the same object, so they are forward
        // references.
        s += R"({"name": "Room)" + std::to_string(r) + R"(", "position": [)" + std::to_string(r * 20) +
             R"(, 0, 0], "components": [{"type": "BenchRoom", "index": )" + std::to_string(r) +
             R"(, "doors": ["Prop0", "Prop39", "."]}], "children": [)";
        for (int p = 0; p < 40; ++p) {
            if (p) s += ",";
            // Props fill a grid of 8 by 5, and each links to the one before it. Prop39 gets layer
            // 3, position [7, 0, 4], rotation 351, mass 40 and next "../Prop38"; Prop0 has no
            // predecessor and uses ".".
            s += R"({"name": "Prop)" + std::to_string(p) + R"(", "tag": ")" + (p % 2 ? "Wood" : "Untagged") +
                 R"(", "layer": )" + std::to_string(p % 4) + R"(, "position": [)" + std::to_string(p % 8) +
                 ", 0, " + std::to_string(p / 8) + R"(], "rotation": [0, )" + std::to_string(p * 9) +
                 R"(, 0], "components": [{"type": "BenchProp", "mass": )" + std::to_string(p + 1) +
                 R"(, "size": [1, 2, 1], "tint": "#A0522D", "label": "prop", "next": ")" +
                 (p ? "../Prop" + std::to_string(p - 1) : std::string(".")) + R"("}]})";
        }
        // The leading comma needs no condition because 40 props always precede the barrels.
        for (int b = 0; b < 3; ++b)
            s += R"(,{"name": "Barrel)" + std::to_string(b) +
                 R"(", "template": "templates/barrel.json", "position": [)" + std::to_string(b) +
                 R"(, 0, 9], "overrides": {"BenchProp": {"mass": 10}}})";
        s += "]}";
    }
    return s + "]}";
}
}  // namespace

// Reading, checking and building a 5,000-node scene into detached nodes (goal <= 200 ms).
static void BM_LoadScene5000(benchmark::State& state) {
    // Declared before the world so that it is destroyed after it.
    BenchContent content;
    const std::string text = BigScene();
    World world;
    for (auto _ : state) {
        auto scene = ContentLoader::LoadSceneFromString(text, "scenes/big.json");
        state.PauseTiming();
        if (!scene || scene->roots.size() != 100) state.SkipWithError("the scene did not load");
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

// The same, then joining the world (components wake): what a scene switch costs.
static void BM_LoadAndAttachScene5000(benchmark::State& state) {
    BenchContent content;
    const std::string text = BigScene();
    World world;
    for (auto _ : state) {
        auto scene = ContentLoader::LoadSceneFromString(text, "scenes/big.json");
        if (!scene) {
            state.SkipWithError("the scene did not load");
            break;
        }
        // Moving the roots out leaves only emptied holders for the scene's destructor, which runs
        // after timing resumes.
        for (auto& root : scene->roots) world.Attach(std::move(root));
        state.PauseTiming();
        // Empties the world so that each iteration attaches to the same starting state.
        world.ClearScene();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndAttachScene5000)->Unit(benchmark::kMillisecond);

// One instantiation of a three-node template with internal references (bullets, pickups).
static void BM_InstantiateTemplate(benchmark::State& state) {
    BenchContent content;
    World world;
    // Loaded once ahead of the loop, so reading and parsing the file stay out of the figure.
    auto barrel = Assets::Load<Prefab>("templates/barrel.json");
    if (!barrel) {
        state.SkipWithError("the template did not load");
        return;
    }
    int made = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Instantiate(*barrel, {1, 2, 3}, Quaternion::Identity()));
        // Clearing once per 1000 instances caps the pile at 3,000 nodes and spreads the cost of
        // pausing the timer, which would distort a microsecond result if paid every iteration.
        if (++made == 1000) {
            state.PauseTiming();
            world.ClearScene();
            made = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
