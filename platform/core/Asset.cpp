/*
 * Loads assets by type and path and keeps them in one process-wide cache. Load answers from the
 * cache first and otherwise runs the loader registered for the type, so registration and the
 * content root must come before the first load that needs them.
 */
#include "platform/core/Asset.h"

#include <map>
#include <unordered_map>

#include "platform/core/Log.h"

namespace Engine {
namespace {
struct Cache {
    std::unordered_map<std::type_index, Assets::Loader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> loaded;
    std::string root;  // set at start-up from ContentFolder (tests: the checkout's content)
};
Cache& C() {
    static Cache cache;
    return cache;
}
}  // namespace

void Assets::RegisterLoader(std::type_index type, Loader loader) { C().loaders[type] = std::move(loader); }

void Assets::Add(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset) {
    if (asset) asset->SetPath(path);
    // Replaces an existing entry. A null is stored too, and Load then returns it without trying
    // the loader.
    C().loaded[{type, path}] = std::move(asset);
}

std::shared_ptr<Asset> Assets::Load(std::type_index type, const std::string& path) {
    auto key = std::make_pair(type, path);
    if (auto it = C().loaded.find(key); it != C().loaded.end()) return it->second;
    auto loader = C().loaders.find(type);
    if (loader == C().loaders.end()) {
        Log::Error("Assets: no loader for the type of '" + path + "'");
        return nullptr;
    }
    // A loader that fails has written the one error line saying why.
    std::shared_ptr<Asset> asset = loader->second(path);
    // Failures are not cached, so the next request runs the loader again.
    if (!asset) return nullptr;
    asset->SetPath(path);
    C().loaded[key] = asset;
    return asset;
}

std::string Assets::ContentPath(const std::string& relative) { return C().root + "/" + relative; }
void Assets::SetContentRoot(std::string root) { C().root = std::move(root); }
const std::string& Assets::ContentRoot() { return C().root; }
// Drops only the cache's own references: assets still held elsewhere live on, and the loaders stay
// registered.
void Assets::ClearCache() { C().loaded.clear(); }

}  // namespace Engine
