/*
 * Teaches the asset cache to produce templates: the registered function reads the file, compiles
 * it and wraps the checked tree in a Prefab. A failure at any step logs its reason and returns
 * null.
 */
#include "platform/content/ContentTypes.h"

#include <filesystem>
#include <system_error>

#include "platform/content/ContentTree.h"
#include "platform/content/Prefab.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"

namespace Engine {
namespace {
/// Reads a template file; one error line and nullptr when it is missing or broken.
std::shared_ptr<Asset> LoadTemplateAsset(const std::string& path) {
    const std::string file = Assets::ContentPath(path);
    std::error_code ec;
    // Also false for a folder or when the query itself fails; the error code keeps it from
    // throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        Log::Error("Content: " + path + ": no such template file");
        return nullptr;
    }
    std::string text;
    if (!ContentDetail::ReadTextFile(file, text)) {
        Log::Error("Content: " + path + ": the file cannot be read");
        return nullptr;
    }
    ContentDetail::CompileResult compiled = ContentDetail::CompileTemplate(text, path);
    if (!compiled.tree) {
        Log::Error(compiled.error);
        return nullptr;
    }
    return std::make_shared<Prefab>(std::move(compiled.tree));
}
}  // namespace

void RegisterContentTypes() {
    static bool registered = false;
    // RegisterLoader overwrites, so without this guard a repeated call would replace a Prefab
    // loader installed in the meantime.
    if (registered) return;
    registered = true;
    Assets::RegisterLoader<Prefab>(LoadTemplateAsset);
}

}  // namespace Engine
