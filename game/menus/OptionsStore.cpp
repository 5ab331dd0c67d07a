/*
 * Keeps one set of options in memory and moves it to and from a settings file through a table of
 * fields. Each row pairs a key with a reader that checks the value and a writer, so Load and Save
 * walk the same list and agree on the keys. Load puts the defaults in first and lets each reader
 * overwrite its own option, so a rejected or absent value needs no further handling.
 */
#include "game/menus/OptionsStore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/ConfigFolder.h"
#include "platform/store/SettingsFile.h"

namespace Harnvik {
namespace {

GameOptions& Options() {
    static GameOptions options;
    return options;
}

// Names of an enumeration's values in the file, in the enumeration's order.
template <class E, std::size_t N>
struct Names {
    // Position is the link: names[i] stands for the enumerator with value i, so the enumerators
    // must count up from 0 without gaps.
    std::array<const char*, N> names;
    const char* Of(E value) const { return names[static_cast<std::size_t>(value)]; }
    // Exact, case-sensitive match; out stays as it was when no name fits. In kShadows, "low" is
    // found at i = 1 and gives the enumerator with value 1.
    bool Find(const std::string& text, E& out) const {
        for (std::size_t i = 0; i < N; ++i) {
            if (text == names[i]) {
                out = static_cast<E>(i);
                return true;
            }
        }
        return false;
    }
};
// These strings are stored in players' files: after renaming one, the old text fails Find and that
// option falls back to its default.
constexpr Names<PressMode, 2> kPressModes{{"hold", "toggle"}};
constexpr Names<DisplayMode, 3> kDisplayModes{{"window", "borderless", "fullscreen"}};
constexpr Names<ShadowQuality, 3> kShadows{{"off", "low", "high"}};
constexpr Names<AntiAliasing, 3> kAntiAliasing{{"off", "msaa2x", "msaa4x"}};
constexpr Names<GraphicsQuality, 3> kQualities{{"low", "medium", "high"}};

bool IsColour(const std::string& text) {
    // The length test comes first, so the indexing stays inside the string: "#FFcc00" passes,
    // "#FFF" fails on its size.
    if (text.size() != 7 || text[0] != '#') return false;
    for (std::size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// One option: how it is read from the file (false: wrong type or out of range) and written.
struct Field {
    const char* key;
    // Must leave the option untouched when it returns false, because Load has already put the
    // default there.
    std::function<bool(const Engine::SettingsFile&, GameOptions&)> read;
    std::function<void(Engine::SettingsFile&, const GameOptions&)> write;
};

Field Real(const char* key, float GameOptions::*member, float lo, float hi) {
    return {
        key,
        [=](const Engine::SettingsFile& f, GameOptions& o) {
            const auto v = f.Number(key);
            // A negated in-range test, so that a NaN, which fails both comparisons, is rejected
            // too.
            if (!v || !(*v >= lo && *v <= hi)) return false;
            o.*member = static_cast<float>(*v);
            return true;
        },
        [=](Engine::SettingsFile& f, const GameOptions& o) { f.Set(key, static_cast<double>(o.*member)); }};
}

// An empty list allows every whole number from lo to hi; otherwise the value must also be listed.
// For frameCap, 90 lies within 0 to 144 but is not listed, so it is refused; 60 passes.
Field Whole(const char* key, int GameOptions::*member, int lo, int hi, std::vector<int> only = {}) {
    return {
        key,
        [=](const Engine::SettingsFile& f, GameOptions& o) {
            const auto v = f.Number(key);
            // The range is checked before the cast, since converting a double that int cannot hold
            // is undefined. 59.5 fails the floor test.
            if (!v || std::floor(*v) != *v || !(*v >= lo && *v <= hi)) return false;
            const int value = static_cast<int>(*v);
            if (!only.empty() && std::find(only.begin(), only.end(), value) == only.end()) return false;
            o.*member = value;
            return true;
        },
        [=](Engine::SettingsFile& f, const GameOptions& o) { f.Set(key, static_cast<double>(o.*member)); }};
}

Field Flag(const char* key, bool GameOptions::*member) {
    return {key,
            [=](const Engine::SettingsFile& f, GameOptions& o) {
                const auto v = f.Switch(key);
                if (!v) return false;
                o.*member = *v;
                return true;
            },
            [=](Engine::SettingsFile& f, const GameOptions& o) { f.Set(key, o.*member); }};
}

template <class E, std::size_t N>
Field Choice(const char* key, E GameOptions::*member, const Names<E, N>& names) {
    return {
        key,
        [=](const Engine::SettingsFile& f, GameOptions& o) {
            const auto v = f.Text(key);
            return v && names.Find(*v, o.*member);
        },
        [=](Engine::SettingsFile& f, const GameOptions& o) { f.Set(key, std::string(names.Of(o.*member))); }};
}

// Built on the first call, then shared by Load and Save. Row order is also the order of the keys
// in Load's error line.
const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = {
        Real("lookSensitivity", &GameOptions::lookSensitivity, 0.1f, 20.0f),
        Real("scopedLookSensitivity", &GameOptions::scopedLookSensitivity, 0.1f, 20.0f),
        Real("padLookSensitivity", &GameOptions::padLookSensitivity, 0.1f, 20.0f),
        Real("padDeadZone", &GameOptions::padDeadZone, 0.0f, 0.5f),
        Real("padResponseCurve", &GameOptions::padResponseCurve, 1.0f, 3.0f),
        Real("carCameraSensitivity", &GameOptions::carCameraSensitivity, 0.1f, 20.0f),
        Flag("invertY", &GameOptions::invertY),
        Choice("scopeMode", &GameOptions::scopeMode, kPressModes),
        Choice("crouchMode", &GameOptions::crouchMode, kPressModes),
        Whole("width", &GameOptions::width, 640, 16384),
        Whole("height", &GameOptions::height, 360, 16384),
        Choice("displayMode", &GameOptions::displayMode, kDisplayModes),
        Flag("vsync", &GameOptions::vsync),
        Whole("frameCap", &GameOptions::frameCap, 0, 144, {0, 30, 60, 120, 144}),
        Choice("shadowQuality", &GameOptions::shadowQuality, kShadows),
        Choice("graphicsQuality", &GameOptions::graphicsQuality, kQualities),
        Whole("renderScalePercent", &GameOptions::renderScalePercent, 50, 100),
        // true/false as files before "auto" have it.
        {"dynamicResolution",
         [](const Engine::SettingsFile& f, GameOptions& o) {
             if (const auto on = f.Switch("dynamicResolution")) {
                 o.dynamicResolution = *on ? DynamicResolutionMode::On : DynamicResolutionMode::Off;
                 return true;
             }
             const auto text = f.Text("dynamicResolution");
             if (!text || *text != "auto") return false;
             o.dynamicResolution = DynamicResolutionMode::Auto;
             return true;
         },
         [](Engine::SettingsFile& f, const GameOptions& o) {
             // Only Auto is text; On and Off go out as true and false, the form the reader tries
             // first. The explicit std::string keeps the literal from converting to bool, which
             // C++ prefers over a conversion to a class type.
             if (o.dynamicResolution == DynamicResolutionMode::Auto)
                 f.Set("dynamicResolution", std::string("auto"));
             else
                 f.Set("dynamicResolution", o.dynamicResolution == DynamicResolutionMode::On);
         }},
        Choice("antiAliasing", &GameOptions::antiAliasing, kAntiAliasing),
        Real("fieldOfView", &GameOptions::fieldOfView, 50.0f, 100.0f),
        Whole("masterVolume", &GameOptions::masterVolume, 0, 100),
        Whole("effectsVolume", &GameOptions::effectsVolume, 0, 100),
        Whole("uiVolume", &GameOptions::uiVolume, 0, 100),
        Flag("muteOnFocusLoss", &GameOptions::muteOnFocusLoss),
        Flag("showKeyGuide", &GameOptions::showKeyGuide),
        {"crosshairColour",
         [](const Engine::SettingsFile& f, GameOptions& o) {
             const auto v = f.Text("crosshairColour");
             if (!v || !IsColour(*v)) return false;
             o.crosshairColour = *v;
             return true;
         },
         [](Engine::SettingsFile& f, const GameOptions& o) { f.Set("crosshairColour", o.crosshairColour); }},
    };
    return fields;
}

}  // namespace

GameOptions& OptionsStore::Current() { return Options(); }

std::string OptionsStore::FilePath() { return Engine::ConfigFolder::Path() + "/" + std::string(FileName); }

OptionsStore::LoadResult OptionsStore::Load() {
    // Reset before anything can fail: the early return below then leaves a full set of defaults,
    // not the values from before the call.
    Options() = GameOptions{};
    Engine::SettingsFile file;
    const std::string path = FilePath();
    if (const LoadResult read = file.Load(path, "Options"); read != LoadResult::Loaded) return read;
    // A missing key is an option added after the file was written: its default, silently.
    std::string bad;
    for (const Field& field : Fields()) {
        if (!file.Has(field.key) || field.read(file, Options())) continue;
        // With frameCap 90 and fieldOfView 120 in the file, this builds "frameCap, fieldOfView".
        bad += (bad.empty() ? "" : ", ") + std::string(field.key);
    }
    if (!bad.empty())
        Engine::Log::Error("Options: '" + path + "': wrong type or out of range: " + bad +
                           "; those use their defaults");
    return LoadResult::Loaded;
}

bool OptionsStore::Save() {
    // Starts from a new settings object, not the old file's contents, so just the keys in Fields()
    // are put into it.
    Engine::SettingsFile file;
    for (const Field& field : Fields()) field.write(file, Options());
    return file.Save(FilePath());
}

void OptionsStore::ResetForTests() { Options() = GameOptions{}; }

}  // namespace Harnvik
