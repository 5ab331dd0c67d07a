/*
 * Turns scene requests into the world's current scene, one at a time. The LoadScene and
 * LoadSceneAsync calls resolve a name or index and append to a queue, and ProcessPending takes the
 * front entry through the loader, the progress steps and activation. LoadNow skips the queue and
 * runs the loader and activation within the call. Both routes end in Activate, the one place that
 * changes the world and the active name and index. The loader has to be set before a load is
 * processed.
 */
#include "platform/scenes/SceneManager.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Engine {
namespace {
// Comparing the sizes first keeps std::equal from reading past the end of `b`. The casts matter
// because std::tolower is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

SceneManager::SceneManager(World& world) : _world(world) {}

SceneManager& SceneManager::Get() { return World::Current().Scenes(); }

void SceneManager::SetBuildList(std::vector<std::string> names) { _buildList = std::move(names); }

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < _buildList.size(); ++i)
        if (EqualsNoCase(_buildList[i], name)) return static_cast<int>(i);
    return -1;
}

// Swaps in the build list's own spelling: with "Menu" in the list, "MENU" becomes "Menu". A name
// that is not listed passes through unchanged.
std::string SceneManager::Resolve(std::string_view name) const {
    const int index = BuildIndexOf(name);
    return index >= 0 ? _buildList[static_cast<std::size_t>(index)] : std::string(name);
}

bool SceneManager::LoadNow(std::string_view name) {
    Pending pending{Resolve(name), std::make_shared<AsyncOperation>(), std::nullopt, false};
    if (!_loader) {
        Log::Error("SceneManager: no scene loader is set");
        return false;
    }
    // The loader runs before anything is cleared, so a failed load leaves the current scene in
    // place.
    pending.scene = _loader(pending.name);
    if (!pending.scene) return false;
    Activate(pending);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::Queue(std::string name, bool async) {
    auto op = std::make_shared<AsyncOperation>();
    // The queue and the caller share the handle, so it stays readable after the entry is erased.
    _pending.push_back({std::move(name), op, std::nullopt, async});
    return op;
}

void SceneManager::LoadScene(std::string_view name) { Queue(Resolve(name), false); }

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(_buildList.size())) {
        Log::Error("SceneManager: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    Queue(_buildList[static_cast<std::size_t>(buildIndex)], false);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    return Queue(Resolve(name), true);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(_buildList.size())) {
        Log::Error("SceneManager: no scene at build index " + std::to_string(buildIndex));
        // Callers get a finished, failed handle instead of nullptr, so they can poll it as usual;
        // nothing is queued.
        auto failed = std::make_shared<AsyncOperation>();
        failed->_failed = failed->_done = true;
        return failed;
    }
    return Queue(_buildList[static_cast<std::size_t>(buildIndex)], true);
}

void SceneManager::ProcessPending() {
    if (_pending.empty()) return;
    // Only the oldest load advances; a later request waits for it, as loads are serial.
    Pending& p = _pending.front();
    AsyncOperation& op = *p.op;
    if (!p.scene && !op._failed) {
        // Preparing is reported over a few frames so progress displays have something to show.
        if (p.async && op._progress + _progressPerFrame < 0.9f - 1e-6f) {
            // With the default step of 0.3, two frames report 0.3 and 0.6, the third runs the
            // loader and reports 0.9, and the fourth activates at the earliest. The 1e-6 margin
            // keeps a sum rounded just below 0.9 from costing another frame.
            op._progress += _progressPerFrame;
            return;
        }
        if (_loader) {
            p.scene = _loader(p.name);
        } else {
            Log::Error("SceneManager: no scene loader is set");
        }
        if (!p.scene) {
            // The current scene stays, and the next queued load starts at the next call.
            op._failed = op._done = true;
            _pending.erase(_pending.begin());
            return;
        }
        op._progress = 0.9f;
        if (p.async) return;  // activation is decided from the next frame on
    }
    // A held-back load stays at the front, so later requests wait until activation is allowed. A
    // load that is not async goes from loader to activation within one call.
    if (p.async && !op._allow) return;
    // Moved out first, because the erase destroys the queue's entry and leaves `p` invalid.
    Pending ready = std::move(p);
    _pending.erase(_pending.begin());
    Activate(ready);
}

// Needs `pending.scene` to hold a value. The old scene is cleared before the new roots are
// attached, and the handle reads as done only after that.
void SceneManager::Activate(Pending& pending) {
    _world.ClearScene();
    _world.AttachAll(std::move(pending.scene->roots));
    _activeName = pending.name;
    _activeIndex = BuildIndexOf(pending.name);
    pending.op->_progress = 1.0f;
    pending.op->_done = true;
    Log::Info("Scene '" + _activeName + "' loaded");
}

}  // namespace Engine
