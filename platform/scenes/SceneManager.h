#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Node;
class World;

/// What a scene file turns into: detached root nodes, not yet awake.
struct LoadedScene {
    std::vector<std::unique_ptr<Node>> roots;
};

/// Handle of an asynchronous scene load. Progress runs from 0 to 0.9 while the scene is
/// prepared and waits there while activation is held back; once allowed, the scene replaces
/// the current one at the end of that frame, progress becomes 1 and IsDone true.
class AsyncOperation {
public:
    float Progress() const { return _progress; }
    bool IsDone() const { return _done; }
    /// True when the scene could not be loaded (one error line was written); IsDone is then true.
    bool Failed() const { return _failed; }
    bool AllowSceneActivation() const { return _allow; }
    void SetAllowSceneActivation(bool allow) { _allow = allow; }

private:
    friend class SceneManager;
    float _progress = 0.0f;
    bool _done = false;
    bool _failed = false;
    bool _allow = true;
};

/// The build list and scene switching. Scene names compare without regard to case; a name
/// outside the build list is looked up as content/scenes/<name>.json (test scenes).
class SceneManager {
public:
    /// Turns a scene name into detached nodes; returns nothing (after one error line) on failure.
    using Loader = std::function<std::optional<LoadedScene>(const std::string& sceneName)>;

    explicit SceneManager(World& world);

    /// Scene names by build index (0 splash, 1 menu, 2 play).
    void SetBuildList(std::vector<std::string> names);
    const std::vector<std::string>& BuildList() const { return _buildList; }
    void SetLoader(Loader loader) { _loader = std::move(loader); }

    /// Loads at once, replacing the current scene; false when it could not be loaded.
    bool LoadNow(std::string_view name);
    /// Replaces the current scene at the end of this frame.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    /// Build index of the active scene, -1 when it is not in the build list.
    int ActiveSceneBuildIndex() const { return _activeIndex; }
    const std::string& ActiveSceneName() const { return _activeName; }
    /// Index of a name in the build list (case-insensitive), -1 when absent.
    int BuildIndexOf(std::string_view name) const;

    /// How much progress an asynchronous load reports per frame while it prepares (default 0.3).
    void SetProgressPerFrame(float step) { _progressPerFrame = step > 0.0f ? step : 0.3f; }

    /// Advances pending loads; the world calls it at the end of every frame.
    void ProcessPending();

    /// The scene manager of the current world.
    static SceneManager& Get();

private:
    struct Pending {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        std::optional<LoadedScene> scene;
        bool async = false;
    };
    std::string Resolve(std::string_view name) const;
    std::shared_ptr<AsyncOperation> Queue(std::string name, bool async);
    void Activate(Pending& pending);

    World& _world;
    Loader _loader;
    std::vector<std::string> _buildList;
    std::vector<Pending> _pending;
    int _activeIndex = -1;
    float _progressPerFrame = 0.3f;
    std::string _activeName;
};

}  // namespace Engine
