/*
 * Wraps a compiled template tree and stamps out copies of it. The tree is shared and const, so
 * each Build reads the same parsed data and returns nodes owned by the caller. Instantiate goes
 * further: it picks a world, builds, places the root and only then attaches it.
 */
#include "platform/content/Prefab.h"

#include "platform/content/ContentTree.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Engine {

Prefab::Prefab(std::shared_ptr<const ContentDetail::CompiledTree> tree) : _tree(std::move(tree)) {}

std::shared_ptr<Prefab> Prefab::FromString(const std::string& text, const std::string& displayName) {
    ContentDetail::CompileResult compiled = ContentDetail::CompileTemplate(text, displayName);
    if (!compiled.tree) {
        Log::Error(compiled.error);
        return nullptr;
    }
    auto prefab = std::make_shared<Prefab>(std::move(compiled.tree));
    // The result does not go through the Assets cache, which would otherwise set the path.
    prefab->SetPath(displayName);
    return prefab;
}

std::unique_ptr<Node> Prefab::Build() const {
    ContentDetail::BuildResult built = ContentDetail::BuildTree(*_tree);
    if (!built.error.empty()) {
        Log::Error(built.error);
        return nullptr;
    }
    return std::move(built.roots.front());
}

// Nodes are stored depth-first, so the first one is the root.
const std::string& Prefab::RootName() const { return _tree->nodes.front().name; }

const std::string& Prefab::RootTag() const { return _tree->nodes.front().tag; }

Quaternion Prefab::RootRotation() const { return _tree->nodes.front().rotation; }

int Prefab::NodeCount() const { return static_cast<int>(_tree->nodes.size()); }

Node* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Node* parent) {
    World* world = parent ? parent->GetWorld() : &World::Current();
    // Only a given parent that belongs to no world leads here, so parent can be dereferenced in
    // the message.
    if (!world) {
        Log::Error("Content: cannot instantiate '" + prefab.Path() + "' under the detached node '" +
                   parent->Path() + "'");
        return nullptr;
    }
    std::unique_ptr<Node> root = prefab.Build();
    if (!root) return nullptr;
    if (parent) {
        // The arguments are world values but the node stores local ones. Under a parent turned 90
        // degrees about Y, a requested world rotation of the same 90 degrees becomes a local
        // rotation of none. Placing comes before Attach because components wake there and should
        // see their final position.
        root->SetLocalPosition(parent->InverseTransformPoint(position));
        root->SetLocalRotation(parent->Rotation().Inverse() * rotation);
    } else {
        root->SetLocalPosition(position);
        root->SetLocalRotation(rotation);
    }
    return world->Attach(std::move(root), parent);
}

}  // namespace Engine
