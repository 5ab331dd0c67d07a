#pragma once

#include <memory>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"

namespace Engine {

class Node;

namespace ContentDetail {
struct CompiledTree;
struct PrefabAccess;
}  // namespace ContentDetail

/// An object template (content/templates/*.json), read and checked once. Load it with
/// `Assets::Load<Prefab>("templates/x.json")` or through a template field; every Build or
/// Instantiate makes an independent copy from the parsed form without reading the file again.
class Prefab final : public Asset {
public:
    /// Reads a template from text (tests and tools); nullptr after one error line when the text
    /// is not a valid template. `displayName` names it in error lines and becomes its Path().
    static std::shared_ptr<Prefab> FromString(const std::string& text, const std::string& displayName);

    /// A detached copy of the template: nodes and components created, designer values set,
    /// references inside the copy linked to the copy, designer-edit checks run; nothing awake.
    /// Returns nullptr after one error line when an asset it names can no longer be loaded.
    std::unique_ptr<Node> Build() const;

    /// Name of the template's root node.
    const std::string& RootName() const;
    /// Tag of the template's root node (what its copies are tagged).
    const std::string& RootTag() const;
    /// Local rotation of the template's root node (what a copy keeps unless placed otherwise).
    Quaternion RootRotation() const;
    /// Number of nodes one copy has.
    int NodeCount() const;

    /// Made by the content loader; use Assets::Load or FromString.
    explicit Prefab(std::shared_ptr<const ContentDetail::CompiledTree> tree);

private:
    friend struct ContentDetail::PrefabAccess;
    std::shared_ptr<const ContentDetail::CompiledTree> _tree;
};

/// Builds a copy of `prefab` and brings it into the current world (or `parent`'s world) under
/// `parent`, its root placed at the world `position` and `rotation`; its components wake as it
/// joins. Returns the new root, or nullptr (after one error line) when the copy cannot be built.
Node* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Node* parent = nullptr);

}  // namespace Engine
