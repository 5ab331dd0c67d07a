#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace Engine {

/// Base of content that components refer to by path (textures, meshes, sounds, animation
/// controllers, fonts, object templates). Loaded once and shared.
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& Path() const { return _path; }
    void SetPath(std::string path) { _path = std::move(path); }

private:
    std::string _path;
};

/// The content cache: one loader per asset type; each path is loaded once.
class Assets {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& path)>;

    /// Registers the loader for an asset type (content paths are relative to content/). A loader
    /// that cannot load writes one error line saying why and returns nullptr.
    template <class T>
    static void RegisterLoader(Loader loader) {
        RegisterLoader(std::type_index(typeid(T)), std::move(loader));
    }
    /// Loads (or returns the cached) asset; nullptr and one error line when it cannot be loaded.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(Load(std::type_index(typeid(T)), path));
    }
    /// Adds an asset made in code (generated meshes and sounds) under a path.
    static void Add(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset);
    template <class T>
    static void Add(const std::string& path, std::shared_ptr<T> asset) {
        Add(std::type_index(typeid(T)), path, std::move(asset));
    }
    static void RegisterLoader(std::type_index type, Loader loader);
    static std::shared_ptr<Asset> Load(std::type_index type, const std::string& path);
    /// Absolute path of a content file.
    static std::string ContentPath(const std::string& relative);
    /// Points content lookups at another folder (tests use small fixtures).
    static void SetContentRoot(std::string root);
    static const std::string& ContentRoot();
    /// Drops every cached asset (not the loaders).
    static void ClearCache();
};

}  // namespace Engine
