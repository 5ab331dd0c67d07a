#pragma once

// Private to platform/content: the parsed form of a scene or template file. A file is read and
// checked once into this form; building nodes from it only creates objects and copies values, so
// a template can be instantiated many times a second (bullets) without touching JSON again.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine::ContentDetail {

struct Assignment;

/// A checked designer value, ready to be written into a member of the field's kind.
struct Value {
    FieldKind kind = FieldKind::Int;
    bool b = false;
    int i = 0;                       // Int, Enum
    float f[4] = {0, 0, 0, 0};       // Float (f[0]); Vector2/3; Color (r,g,b,a); Quaternion (x,y,z,w)
    std::string text;                // String; PrefabRef/AssetRef content path ("" leaves the default)
    int node = -1;                   // NodeRef/ComponentRef: index of the target in the tree, -1 = none
    int component = -1;              // ComponentRef: index among the target node's components
    std::vector<Value> items;        // List
    std::vector<Assignment> fields;  // Record: only the fields the file set

    // A reference waiting for the whole file to be read (cleared once resolved).
    bool pending = false;
    std::string refPath;
    int refOrigin = -1;                 // node that holds the component the value belongs to
    const TypeInfo* refType = nullptr;  // ComponentRef: that type on the node, else the first that fits
    /// "component 'T' field 'f[2].g'" and the file: where the value came from, for errors that
    /// only a build finds (an asset that cannot be loaded, a component of the wrong type).
    std::string where;
    std::shared_ptr<const std::string> file;
};

struct Assignment {
    const FieldInfo* field = nullptr;
    Value value;
};

struct ComponentSpec {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<Assignment> fields;  // applied in order; a later one of the same field wins
};

struct NodeSpec {
    int parent = -1;  // index in the tree; -1 for a root (always earlier: the list is depth-first)
    std::string name = "Node";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::One();
    std::vector<ComponentSpec> components;
};

/// A whole file: nodes depth-first in file order (templates expanded in place).
struct CompiledTree {
    std::string file;
    std::vector<NodeSpec> nodes;
    bool hasAssets = false;  // some value loads an asset while building
};

struct CompileResult {
    std::shared_ptr<CompiledTree> tree;  // null on failure
    std::string error;                   // the one error line, "Content: <file>: ..."
};

/// Reads a scene file ({"nodes": [...]}) into its checked form.
CompileResult CompileScene(const std::string& text, const std::string& file);
/// Reads a template file ({"root": {...}}) into its checked form.
CompileResult CompileTemplate(const std::string& text, const std::string& file);
/// True while the template at this content path is being read (a template may name itself in a
/// template field; that value is set once the template is complete).
bool TemplateInProgress(const std::string& path);

struct BuildResult {
    std::vector<std::unique_ptr<Node>> roots;  // empty on failure
    std::string error;
};

/// Creates detached nodes and components, sets every designer value, links references inside
/// the new tree and runs every component's designer-edit check (unless `runChecks` is false: a
/// trial build that only finds faults). On failure nothing survives.
BuildResult BuildTree(const CompiledTree& tree, bool runChecks = true);

/// Collects the log lines written during a content step (asset and template loads log their own
/// reasons) so the step can report one error line; on release, information lines are passed on,
/// and error lines too unless the step folded them into its own.
class LogFold {
public:
    LogFold();
    ~LogFold();
    LogFold(const LogFold&) = delete;
    LogFold& operator=(const LogFold&) = delete;
    /// The first error line collected, without a leading "Content: " ("" when none).
    std::string FirstError() const;
    /// Stops collecting and writes the collected lines on (errors only when `keepErrors`).
    void Release(bool keepErrors);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

/// Reads a whole file; false when it cannot be opened or read.
bool ReadTextFile(const std::string& path, std::string& out);

/// "Ref<Engine::Crate>"-style readable name for a mangled type name.
std::string ReadableTypeName(const std::string& mangled);

}  // namespace Engine::ContentDetail
