#pragma once

// Small component types that cover every field kind, registered under "Test..." names, and a
// fixture that points the content folder at tests/platform/content/fixtures.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/content/ContentLoader.h"
#include "platform/content/ContentTypes.h"
#include "platform/content/Prefab.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/store/DataFolder.h"
#include "platform/store/PlayerPrefs.h"

namespace ContentTest {

enum class Mood { Calm, Alert, Angry };

/// Something that can be hurt: component references may name an interface.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual void Hurt(int amount) = 0;
};

/// Counts hooks across every component of the test types.
inline int g_awakes = 0;

/// Every plain value kind.
class TestCrate : public Engine::Component {
public:
    bool breakable = false;
    int count = 0;
    float mass = 1.0f;
    std::string label;
    Engine::Vector2 uv;
    Engine::Vector3 size{1, 1, 1};
    Engine::Color tint;
    Engine::Quaternion spin;
    Mood mood = Mood::Calm;
    int validated = 0;          // designer checks run
    int validatedAtAwake = -1;  // how many had run when the component woke

    static void Reflect(Engine::TypeBuilder<TestCrate>& t) {
        t.Field("breakable", &TestCrate::breakable)
            .Field("count", &TestCrate::count)
            .Field("mass", &TestCrate::mass)
            .Field("label", &TestCrate::label)
            .Field("uv", &TestCrate::uv)
            .Field("size", &TestCrate::size)
            .Field("tint", &TestCrate::tint)
            .Field("spin", &TestCrate::spin)
            .Field("mood", &TestCrate::mood)
            .State("validated", &TestCrate::validated);
    }

protected:
    void Awake() override {
        ++g_awakes;
        validatedAtAwake = validated;
    }
    void OnValidate() override {
        ++validated;
        if (mass < 0.0f) mass = 0.0f;  // the designer check corrects a wrong value
    }
};

class TestHealth : public Engine::Component, public IDamageable {
public:
    int maxHealth = 10;
    int health = 0;
    void Hurt(int amount) override { health -= amount; }
    bool Alive() const { return health > 0; }
    Mood MoodNow() const { return health < maxHealth / 2 ? Mood::Angry : Mood::Calm; }

    static void Reflect(Engine::TypeBuilder<TestHealth>& t) {
        t.Field("maxHealth", &TestHealth::maxHealth)
            .State("health", &TestHealth::health)
            .State("alive", &TestHealth::Alive)
            .State("mood", &TestHealth::MoodNow);
    }

protected:
    void Awake() override { ++g_awakes; }
    void OnValidate() override { health = maxHealth; }
};

/// A nested settings record.
struct Waypoint {
    Engine::Vector3 point;
    float wait = 0.0f;
    Engine::Ref<Engine::Node> look;
    static void Reflect(Engine::TypeBuilder<Waypoint>& t) {
        t.Field("point", &Waypoint::point).Field("wait", &Waypoint::wait).Field("look", &Waypoint::look);
    }
};

/// References, records, lists and templates.
class TestSwitch : public Engine::Component {
public:
    Engine::Ref<Engine::Node> target;
    Engine::Ref<TestCrate> crate;
    Engine::Ref<IDamageable> victim;
    Waypoint home;
    std::vector<Waypoint> route;
    std::vector<int> codes;
    std::vector<Engine::Ref<Engine::Node>> lamps;
    std::shared_ptr<Engine::Prefab> spawn;
    bool targetAtValidate = false;  // references are linked before the designer check

    static void Reflect(Engine::TypeBuilder<TestSwitch>& t) {
        t.Field("target", &TestSwitch::target)
            .Field("crate", &TestSwitch::crate)
            .Field("victim", &TestSwitch::victim)
            .Field("home", &TestSwitch::home)
            .Field("route", &TestSwitch::route)
            .Field("codes", &TestSwitch::codes)
            .Field("lamps", &TestSwitch::lamps)
            .Field("spawn", &TestSwitch::spawn);
    }

protected:
    void Awake() override { ++g_awakes; }
    void OnValidate() override { targetAtValidate = static_cast<bool>(target); }
};

/// The pointer itself; a null one fails the test (gtest reports the exception).
template <class T>
T* Must(T* p) {
    if (!p) throw std::runtime_error("unexpected null pointer");
    return p;
}

/// An asset whose loader refuses paths with "missing" in them, explaining why in its own line.
struct TestSound : Engine::Asset {};

class TestSpeaker : public Engine::Component {
public:
    std::shared_ptr<TestSound> clip;
    static void Reflect(Engine::TypeBuilder<TestSpeaker>& t) { t.Field("clip", &TestSpeaker::clip); }
};

inline void RegisterTestTypes() {
    Engine::Registry::Enum<Mood>("Mood",
                                 {{"Calm", Mood::Calm}, {"Alert", Mood::Alert}, {"Angry", Mood::Angry}});
    Engine::Registry::Register<TestCrate>("TestCrate");
    Engine::Registry::Register<TestHealth>("TestHealth");
    Engine::Registry::Register<TestSwitch>("TestSwitch");
    Engine::Registry::Register<TestSpeaker>("TestSpeaker");
    Engine::Assets::RegisterLoader<TestSound>([](const std::string& path) -> std::shared_ptr<Engine::Asset> {
        if (path.find("missing") != std::string::npos) {
            Engine::Log::Error("TestSound: no file at '" + path + "'");
            return nullptr;
        }
        return std::make_shared<TestSound>();
    });
    Engine::RegisterContentTypes();
}

inline std::string FixturesRoot() { return HARNVIK_SOURCE_DIR "/tests/platform/content/fixtures"; }

/// Content from the fixtures folder, an empty asset cache, a private data folder for the
/// preference store, and a world of the test's own.
class ContentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        _previousRoot = Engine::Assets::ContentRoot();
        Engine::Assets::SetContentRoot(FixturesRoot());
        Engine::Assets::ClearCache();
        std::string pattern = (std::filesystem::temp_directory_path() / "harnvik-content-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dataDir = pattern;
        Engine::DataFolder::SetOverride(_dataDir);
        Engine::PlayerPrefs::ResetForTests();
        g_awakes = 0;
    }
    void TearDown() override {
        Engine::Assets::ClearCache();
        Engine::Assets::SetContentRoot(_previousRoot);
        Engine::PlayerPrefs::ResetForTests();
        Engine::DataFolder::ResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }

    /// Loads scene text; the roots join `world` only when it loaded.
    bool LoadInto(Engine::World& target, const std::string& text,
                  const std::string& name = "scenes/test.json") {
        auto scene = Engine::ContentLoader::LoadSceneFromString(text, name);
        if (!scene) return false;
        for (auto& root : scene->roots) target.Attach(std::move(root));
        return true;
    }

    Engine::World world;

private:
    std::string _previousRoot;
    std::string _dataDir;
};

}  // namespace ContentTest
