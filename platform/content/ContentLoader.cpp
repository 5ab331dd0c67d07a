/*
 * Turns a scene name, or scene text, into detached nodes. A name is first matched to a file on
 * disk and that file is read whole; from there both entry points share one path, which compiles
 * the text into a checked tree and then builds nodes from it. A failure at any step logs its error
 * and returns nothing. Layer names go through one process-wide resolver that is held without a
 * lock.
 */
#include "platform/content/ContentLoader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/content/ContentTree.h"
#include "platform/content/ContentTypes.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"

namespace Engine {
namespace {
// Being a function-local static, the resolver is constructed on first use, so it is ready even for
// a call made during static initialisation.
ContentLoader::LayerResolver& Resolver() {
    static ContentLoader::LayerResolver resolver;
    return resolver;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, which a plain char
               // can hold for non-ASCII bytes, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

/// The file name in content/scenes that a scene name means: an exact match first, else the
/// first (in name order) that differs only in case; "" when there is none.
std::string FindSceneFile(const std::string& sceneName) {
    namespace fs = std::filesystem;
    // With an error code the walk does not throw: a missing folder sets ec, the loop ends at once
    // and the name counts as not found.
    std::error_code ec;
    std::vector<std::string> candidates;
    for (fs::directory_iterator it(Assets::ContentPath("scenes"), ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() == ".json" && EqualsNoCase(p.stem().string(), sceneName))
            candidates.push_back(p.filename().string());
    }
    if (candidates.empty()) return {};
    // Directory order is unspecified, so sorting keeps the fallback stable: asked for "MENU" with
    // Menu.json and menu.json present, it picks Menu.json, since 'M' sorts before 'm'.
    std::sort(candidates.begin(), candidates.end());
    for (const auto& c : candidates)
        if (c == sceneName + ".json") return c;
    return candidates.front();
}

std::optional<LoadedScene> Load(const std::string& text, const std::string& displayName) {
    // Assets refuses a type without a loader, so the template loader has to be registered before
    // any content is processed.
    RegisterContentTypes();
    ContentDetail::CompileResult compiled = ContentDetail::CompileScene(text, displayName);
    if (!compiled.tree) {
        Log::Error(compiled.error);
        return std::nullopt;
    }
    ContentDetail::BuildResult built = ContentDetail::BuildTree(*compiled.tree);
    if (!built.error.empty()) {
        Log::Error(built.error);
        return std::nullopt;
    }
    LoadedScene scene;
    scene.roots = std::move(built.roots);
    return scene;
}
}  // namespace

std::optional<LoadedScene> ContentLoader::LoadScene(const std::string& sceneName) {
    const std::string file = FindSceneFile(sceneName);
    if (file.empty()) {
        Log::Error("Content: scenes/" + sceneName + ".json: no such scene in " +
                   Assets::ContentPath("scenes"));
        return std::nullopt;
    }
    // Uses the name found on disk, so errors for "Menu" speak of scenes/menu.json.
    const std::string displayName = "scenes/" + file;
    std::string text;
    if (!ContentDetail::ReadTextFile(Assets::ContentPath(displayName), text)) {
        Log::Error("Content: " + displayName + ": the file cannot be read");
        return std::nullopt;
    }
    return Load(text, displayName);
}

std::optional<LoadedScene> ContentLoader::LoadSceneFromString(const std::string& text,
                                                              const std::string& displayName) {
    return Load(text, displayName);
}

void ContentLoader::SetLayerResolver(LayerResolver resolver) { Resolver() = std::move(resolver); }

int ContentLoader::ResolveLayer(std::string_view name) {
    if (Resolver()) return Resolver()(name);
    return name == "Default" ? 0 : -1;
}

void InstallSceneLoader(SceneManager& scenes) {
    scenes.SetLoader([](const std::string& name) { return ContentLoader::LoadScene(name); });
}

}  // namespace Engine
