#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scenes/SceneManager.h"

namespace Engine {

/// Reads scene files (content/scenes/*.json, format in docs/content-format.md) into detached
/// nodes. A broken file is refused as a whole: one error line naming the file, the node and the
/// field, and no nodes. Nothing throws out of the loader. Main thread only.
class ContentLoader {
public:
    /// Loads content/scenes/<name>.json, the name compared without regard to case against the
    /// files there ("Menu" finds menu.json). Returns detached, not yet awake roots whose designer
    /// values are set, references linked and designer-edit checks run; nothing (after one error
    /// line) when the scene is missing or broken.
    static std::optional<LoadedScene> LoadScene(const std::string& sceneName);

    /// The same from text; `displayName` (e.g. "scenes/test.json") names it in error lines.
    /// Templates it names are still read from the content folder.
    static std::optional<LoadedScene> LoadSceneFromString(const std::string& text,
                                                          const std::string& displayName);

    /// Turns a layer name written in content into a layer number 0..31, or -1 when unknown.
    using LayerResolver = std::function<int(std::string_view)>;
    /// Installs the layer names (the physics service owns them). Without one, only "Default"
    /// (layer 0) is known by name; integers are always accepted. An empty resolver restores that.
    static void SetLayerResolver(LayerResolver resolver);
    /// The layer of a name through the installed resolver; -1 when unknown.
    static int ResolveLayer(std::string_view name);
};

/// Makes the scene manager load scenes with ContentLoader::LoadScene.
void InstallSceneLoader(SceneManager& scenes);

}  // namespace Engine
