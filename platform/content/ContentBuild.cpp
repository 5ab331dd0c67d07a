// Building detached nodes from a file's checked form, and the log fold used while content loads.
#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/ContentTree.h"
#include "platform/content/Prefab.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Engine::ContentDetail {
namespace {

// Lookup tables for one build, in the order of the compiled tree. The pointers do not own
// anything: the nodes belong to the roots in the result.
struct Built {
    std::vector<Node*> nodes;
    std::vector<Component*> components;
    // Nodes with 2, 0 and 3 components give 0, 2, 2. A node's range ends where the next one
    // starts, so the middle node's range is empty.
    std::vector<std::size_t> firstComponent;  // per node, into `components`
    std::string error;
};

// T must be the member's exact type, as the void pointer carries none; Apply picks it from the
// field's kind.
template <class T>
void Store(void* member, const T& value) {
    *static_cast<T*>(member) = value;
}

// Writes one value into a member, calling itself for the parts of records and lists. A false
// result always comes with built.error set, which is what stops the build.
bool Apply(const FieldInfo& f, void* member, const Value& v, Built& built, const Node& node) {
    switch (f.kind) {
        case FieldKind::Bool:
            Store(member, v.b);
            return true;
        case FieldKind::Int:
            Store(member, v.i);
            return true;
        case FieldKind::Float:
            Store(member, v.f[0]);
            return true;
        case FieldKind::String:
            Store(member, v.text);
            return true;
        case FieldKind::Vector2:
            Store(member, Vector2{v.f[0], v.f[1]});
            return true;
        case FieldKind::Vector3:
            Store(member, Vector3{v.f[0], v.f[1], v.f[2]});
            return true;
        case FieldKind::Color:
            Store(member, Color{v.f[0], v.f[1], v.f[2], v.f[3]});
            return true;
        case FieldKind::Quaternion:
            Store(member, Quaternion{v.f[0], v.f[1], v.f[2], v.f[3]});
            return true;
        case FieldKind::Enum:
            // The enum's own type is not known here, so the int is copied as bytes.
            std::memcpy(member, &v.i, sizeof(int));
            return true;  // int-sized, checked at registration
        case FieldKind::NodeRef:
            Store(member,
                  v.node >= 0 ? Ref<Node>(built.nodes[static_cast<std::size_t>(v.node)]) : Ref<Node>());
            return true;
        case FieldKind::ComponentRef: {
            Component* target = nullptr;
            if (v.node >= 0) {
                const auto index = static_cast<std::size_t>(v.node);
                // The last node has no successor to mark its end, so its range runs to the end of
                // the component list.
                const std::size_t end = index + 1 < built.firstComponent.size()
                                            ? built.firstComponent[index + 1]
                                            : built.components.size();
                for (std::size_t k = built.firstComponent[index]; k < end && !target; ++k) {
                    Component* c = built.components[k];
                    // A value that names a component type accepts only that exact type; otherwise
                    // the first component on the node that the field accepts is taken.
                    if (v.refType && &c->Type() != v.refType) continue;
                    if (f.acceptsComponent && f.acceptsComponent(c)) target = c;
                }
                if (!target) {
                    const std::string at = built.nodes[index]->Path();
                    const std::string wanted = ReadableTypeName(f.refTypeName);
                    built.error = "Content: " + (v.file ? *v.file : std::string("?")) + ": node '" +
                                  node.Path() + "' " + v.where + ": " +
                                  (v.refType ? "component '" + v.refType->Name() + "' on '" + at +
                                                   "' is not a " + wanted
                                             : "node '" + at + "' has no component that is a " + wanted);
                    return false;
                }
            }
            // A negative node index skips the search and stores a null reference.
            f.setComponent(member, target);
            return true;
        }
        case FieldKind::PrefabRef:
        case FieldKind::AssetRef: {
            // An empty path leaves the member as the type made it; a template that is still being
            // read (one that names itself) is linked by the builds that follow its reading.
            if (v.text.empty() || (f.kind == FieldKind::PrefabRef && TemplateInProgress(v.text))) return true;
            // Holds back whatever the load logs. On success everything is logged after all; on
            // failure the first error becomes part of built.error and the held errors are dropped,
            // so the problem is reported once.
            LogFold fold;
            if (f.setAsset(member, v.text)) {
                fold.Release(true);
                return true;
            }
            std::string why = fold.FirstError();
            fold.Release(false);
            // This text would only repeat the "cannot load" of the message being built.
            if (why.rfind("Assets: cannot load", 0) == 0) why.clear();
            built.error = "Content: " + (v.file ? *v.file : std::string("?")) + ": node '" + node.Path() +
                          "' " + v.where + ": cannot load '" + v.text + "'" +
                          (why.empty() ? "" : " (" + why + ")");
            return false;
        }
        case FieldKind::Record:
            for (const auto& [sub, value] : v.fields)
                if (!Apply(*sub, sub->address(member), value, built, node)) return false;
            return true;
        case FieldKind::List:
            // The list gets its full size before any element is filled, since listAt needs
            // existing elements to return.
            f.listResize(member, v.items.size());
            for (std::size_t i = 0; i < v.items.size(); ++i)
                if (!Apply(*f.element, f.listAt(member, i), v.items[i], built, node)) return false;
            return true;
    }
    return true;
}
}  // namespace

namespace {
// Works in passes: create the nodes, add the components, set the values, then run the checks if
// asked. References are stored as indices into the tree, so their targets must exist before the
// third pass begins.
BuildResult BuildUnguarded(const CompiledTree& tree, bool runChecks) {
    BuildResult result;
    Built built;
    const std::size_t count = tree.nodes.size();
    built.nodes.assign(count, nullptr);
    built.firstComponent.assign(count, 0);

    for (std::size_t i = 0; i < count; ++i) {
        const NodeSpec& spec = tree.nodes[i];
        auto node = std::make_unique<Node>(spec.name);
        if (spec.tag != "Untagged") node->SetTag(spec.tag);
        node->SetLayer(spec.layer);
        node->SetLocalPosition(spec.position);
        node->SetLocalRotation(spec.rotation);
        node->SetLocalScale(spec.scale);
        if (!spec.active) node->SetActive(false);
        // The raw pointer is taken before ownership moves into the roots or the parent; the node
        // itself stays at the same address.
        built.nodes[i] = node.get();
        if (spec.parent < 0) {
            result.roots.push_back(std::move(node));
        } else {
            // A parent must come before its children in tree.nodes, or its entry here would still
            // be null.
            built.nodes[static_cast<std::size_t>(spec.parent)]->AddChild(std::move(node));
        }
    }

    // Every component exists before any value is set, so references between them can be linked.
    for (std::size_t i = 0; i < count; ++i) {
        // Recorded before this node's components are added, so that a node without components gets
        // an empty range.
        built.firstComponent[i] = built.components.size();
        for (const ComponentSpec& spec : tree.nodes[i].components) {
            Component* component = built.nodes[i]->AddComponent(*spec.type);
            if (!spec.enabled) component->SetEnabled(false);
            built.components.push_back(component);
        }
    }
    for (std::size_t i = 0; i < count && built.error.empty(); ++i) {
        const auto& specs = tree.nodes[i].components;
        for (std::size_t k = 0; k < specs.size() && built.error.empty(); ++k) {
            Component* component = built.components[built.firstComponent[i] + k];
            void* object = dynamic_cast<void*>(component);  // the registered type's own address
            // The break leaves only this loop; the two outer loops end because built.error is no
            // longer empty.
            for (const Assignment& a : specs[k].fields)
                if (!Apply(*a.field, a.field->address(object), a.value, built, *built.nodes[i])) break;
        }
    }
    if (!built.error.empty()) {
        // Destroys the whole tree, so a caller gets either a fully linked tree or an error with no
        // nodes.
        result.roots.clear();
        result.error = std::move(built.error);
        return result;
    }
    // Runs last, so that a check sees all values and references in place, including those of other
    // components.
    if (runChecks)
        for (Component* component : built.components) RunDesignerCheck(*component);
    return result;
}
}  // namespace

// Nodes built before an exception are destroyed as it unwinds, so the failed result carries only
// the message.
BuildResult BuildTree(const CompiledTree& tree, bool runChecks) {
    try {
        return BuildUnguarded(tree, runChecks);
    } catch (const std::exception& e) {
        // A constructor or loader that throws must not take the caller down with it.
        BuildResult failed;
        failed.error = "Content: " + tree.file + ": cannot be built: " + e.what();
        return failed;
    }
}

// ---------------------------------------------------------------------------------------------
struct LogFold::Impl {
    // Null once released; FirstError then returns an empty string and Release does nothing.
    std::unique_ptr<LogCapture> capture = std::make_unique<LogCapture>(false);
};

LogFold::LogFold() : _impl(std::make_unique<Impl>()) {}

// Logs what is still held if the scope is left without a Release, for instance by an exception;
// after an explicit Release it has no effect.
LogFold::~LogFold() { Release(true); }

std::string LogFold::FirstError() const {
    if (!_impl->capture) return {};
    for (const auto& line : _impl->capture->Lines())
        if (line.level == Log::Level::Error) {
            constexpr std::string_view prefix = "Content: ";
            // The prefix is removed because the caller puts the text inside a message that already
            // starts with it: "Content: a: bad" becomes "a: bad".
            return line.text.rfind(prefix, 0) == 0 ? line.text.substr(prefix.size()) : line.text;
        }
    return {};
}

void LogFold::Release(bool keepErrors) {
    if (!_impl->capture) return;
    const std::vector<Log::Line> lines = _impl->capture->Lines();
    // The lines are copied and the capture ended before anything is logged again, or the lines
    // would land in the same capture.
    _impl->capture.reset();
    for (const auto& line : lines) {
        if (line.level == Log::Level::Info) {
            Log::Info(line.text);
        } else if (keepErrors) {
            Log::Error(line.text);
        }
    }
}

bool ReadTextFile(const std::string& path, std::string& out) {
    // Opening at the end lets tellg give the size, and binary mode keeps that size equal to the
    // bytes read. An empty file succeeds with an empty string.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(out.data(), size));
}

std::string ReadableTypeName(const std::string& mangled) {
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    // Falls back to the mangled name when it cannot be decoded, so messages still name the type.
    std::string out = (status == 0 && plain) ? plain : mangled;
    std::free(plain);  // NOLINT: allocated by the demangler with malloc
    return out;
}

}  // namespace Engine::ContentDetail
