// Reading scene and template files into their checked form (ContentTree.h). Every fault is
// reported as the first error line found, "Content: <file>: node '<path>' [component '<type>']
// field '<field>': <what>", and the file is refused.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/ContentLoader.h"
#include "platform/content/ContentTree.h"
#include "platform/content/ContentTypes.h"
#include "platform/content/Prefab.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"

namespace Engine::ContentDetail {

// Gives ReadNode the compiled tree inside a loaded Prefab so its nodes can be copied. The
// reference points into the prefab, which must stay alive while the tree is read and must have its
// _tree set.
struct PrefabAccess {
    static const CompiledTree& Tree(const Prefab& prefab) { return *prefab._tree; }
};

namespace {
using Json = nlohmann::json;

// Templates being read right now, outermost first: a template that reaches itself through its
// template fields is a cycle; one that names itself in a value is linked once it is complete.
std::vector<std::string>& TemplateStack() {
    static std::vector<std::string> stack;
    return stack;
}

// Marks one template as being read for as long as the object lives. Push and pop pair up on each
// way out of CompileTemplate, exceptions included; a copy would pop a second time, hence the
// deleted copy operations.
struct TemplateScope {
    explicit TemplateScope(const std::string& path) { TemplateStack().push_back(path); }
    ~TemplateScope() { TemplateStack().pop_back(); }
    TemplateScope(const TemplateScope&) = delete;
    TemplateScope& operator=(const TemplateScope&) = delete;
};

/// Writes a JSON value for an error line: nesting shown three levels deep, text cut at 48 bytes.
void Show(const Json& j, int depth, std::string& out) {
    if (out.size() > 48) return;
    if (!j.is_structured()) {
        out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    const bool array = j.is_array();
    if (depth >= 3) {
        out += array ? "[...]" : "{...}";
        return;
    }
    out += array ? "[" : "{";
    bool first = true;
    for (auto it = j.begin(); it != j.end() && out.size() <= 48; ++it) {
        if (!first) out += ",";
        first = false;
        // Iterator keys exist for objects only, and asking for one on an array throws. Dumping the
        // key as a JSON value adds its quotes and escapes.
        if (!array) out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace) + ":";
        Show(*it, depth + 1, out);
    }
    out += array ? "]" : "}";
}

std::string Shown(const Json& j) {
    std::string s;
    Show(j, 0, s);
    if (s.size() > 48) s = s.substr(0, 45) + "...";
    return s;
}

std::string NodeLabel(const std::string& path) { return "node '" + path + "'"; }

// Deeper trees are refused rather than risking the stack on a malformed file.
constexpr int kMaxDepth = 256;

/// Loads a template named by a file being read; on failure `why` gets the reason (one line).
std::shared_ptr<Prefab> LoadTemplateForContent(const std::string& path, std::string& why) {
    // Checked before loading, since a template on the stack is not finished and loading it again
    // would recurse without end. With A being read, A using B, and B using A, the stack is [A, B]
    // and the reason reads "template cycle: A -> B -> A".
    if (TemplateInProgress(path)) {
        why = "template cycle: ";
        for (const auto& p : TemplateStack()) why += p + " -> ";
        why += path;
        return nullptr;
    }
    RegisterContentTypes();
    LogFold fold;
    auto prefab = Assets::Load<Prefab>(path);
    if (!prefab) {
        // The first error logged during the load becomes the reason, so the file that names the
        // template reports the underlying cause. The generic text covers a load that failed
        // without logging an error.
        why = fold.FirstError();
        if (why.empty()) why = "cannot load '" + path + "'";
        fold.Release(false);
        return nullptr;
    }
    fold.Release(true);
    return prefab;
}

/// A number that fits a float (1e39 would turn into infinity).
bool ReadFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // Written as a negated <= so that NaN, which fails every comparison, is refused along with
    // values too large for a float.
    if (!(std::fabs(d) <= static_cast<double>(FLT_MAX))) return false;
    out = static_cast<float>(d);
    return true;
}

// The out buffer needs room for maxCount floats. Slots beyond the array's length keep their old
// value, which is how a three-number colour keeps its preset alpha. On failure, earlier slots may
// already be overwritten, so callers must treat false as an error and not use the result.
bool ReadFloats(const Json& j, std::size_t minCount, std::size_t maxCount, float* out) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!ReadFloat(j[i], out[i])) return false;
    return true;
}

bool ReadHexColor(const std::string& s, float* out) {
    // The length counts the '#': 7 is #RRGGBB and 9 is #RRGGBBAA. The digits are all checked
    // before any conversion, so std::stoi below cannot throw on a bad character.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    // Opaque unless a fourth pair overwrites it. For "#FF8000" the loop runs for c = 0, 1, 2 and
    // gives 1.0, about 0.502 and 0.0, leaving alpha at 1.
    out[3] = 1.0f;
    for (std::size_t c = 0; c * 2 + 1 < s.size(); ++c)
        out[c] = static_cast<float>(std::stoi(s.substr(1 + c * 2, 2), nullptr, 16)) / 255.0f;
    return true;
}

// Moves resolved node indices when a template's nodes are copied into a larger tree: with offset
// 5, a reference to node 2 becomes 7. Negative means no target and stays as it is. Records and
// lists are walked too, because they can hold references. refOrigin is not moved, so the
// template's references must be resolved before its nodes are copied.
void ShiftReferences(Value& v, int offset) {
    if (v.node >= 0) v.node += offset;
    for (auto& item : v.items) ShiftReferences(item, offset);
    for (auto& [field, sub] : v.fields) ShiftReferences(sub, offset);
}

/// Where a value sits, for error lines and for references that resolve later.
struct Where {
    int origin;  // node holding the component
    const std::string& nodePath;
    const std::string& component;  // "component 'T'"
    std::string field;             // "route[2].look"

    std::string Label() const { return component + " field '" + field + "'"; }
};

// Compiles one file into a tree owned by the caller, which must outlive this object. Call ReadNode
// for each root first and ResolveReferences once afterwards; after a false from either, Error()
// holds the reason and the half-filled tree has to be dropped.
class Compiler {
public:
    Compiler(const std::string& file, CompiledTree& tree)
        : _file(file), _fileName(std::make_shared<const std::string>(file)), _tree(tree) {}

    const std::string& Error() const { return _error; }

    // Keeps the first error and ignores later ones. The false result lets a caller report and give
    // up in one return statement.
    bool Fail(const std::string& text) {
        if (_error.empty()) _error = "Content: " + _file + ": " + text;
        return false;
    }

    bool ReadNode(const Json& j, int parent, const std::string& parentPath, int depth = 0);
    bool ResolveReferences();

private:
    bool ReadNodeSettings(const Json& j, int index, const std::string& path);
    bool ReadComponents(const Json& j, int index, const std::string& path);
    bool ReadChildren(const Json& j, int index, const std::string& path, int depth);
    bool ReadOverrides(const Json& j, int index, const std::string& path);
    bool ReadComponentFields(const Json& j, ComponentSpec& spec, int index, const std::string& path);
    bool ReadValue(const FieldInfo& f, const Json& j, Value& out, const Where& w);
    void ReportClamped(const Where& w, const Json& j, double clamped, const std::pair<double, double>& range);
    bool ResolveValue(Value& v);
    int FindNode(int origin, const std::string& path) const;
    std::string PathOf(int index) const;

    std::string _file;
    // Shared by the values that need to name their file in a later error line, so each holds a
    // pointer and not its own copy of the path.
    std::shared_ptr<const std::string> _fileName;
    CompiledTree& _tree;
    std::string _error;
    // Counts the references registered by this file's own values. Those copied from templates are
    // not counted, as they arrive already resolved.
    int _pending = 0;
    // Child indices per node, filled by ResolveReferences and needed by FindNode. It is built
    // after reading because the node list grows until then.
    std::vector<std::vector<int>> _children;
};

// Appends the node, or a full copy of its template, to the flat node list and then reads its
// children recursively. A parent is therefore stored ahead of its descendants, and a parent index
// is smaller than the index of its child. Depth counts "children" nesting from 0 at a root; 256 is
// still accepted and 257 is refused.
bool Compiler::ReadNode(const Json& j, int parent, const std::string& parentPath, int depth) {
    // Stands in for the path in error lines until a name is known, for example "body/arm/?".
    const std::string unnamed = parentPath.empty() ? std::string("?") : parentPath + "/?";
    if (depth > kMaxDepth)
        return Fail(NodeLabel(parentPath) + " field 'children': nested deeper than " +
                    std::to_string(kMaxDepth) + " levels");
    if (!j.is_object()) {
        return Fail((parentPath.empty() ? std::string() : NodeLabel(parentPath) + " ") + "field '" +
                    (parentPath.empty() ? "nodes" : "children") + "': expected a node object, got " +
                    Shown(j));
    }
    static const char* const kKeys[] = {"name",  "tag",      "layer",      "active",   "position", "rotation",
                                        "scale", "children", "components", "template", "overrides"};
    std::string name;
    bool named = false;
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string())
            return Fail(NodeLabel(unnamed) + " field 'name': expected a string, got " + Shown(*it));
        name = it->get<std::string>();
        // Reference paths are split at '/', and "." and ".." are steps in them, so a node with
        // such a name could not be reached by FindNode.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            return Fail(NodeLabel(unnamed) + " field 'name': expected a name without '/', got " + Shown(*it));
        named = true;
    }

    // Taken before anything is appended, so it is the position this node, or the template's root,
    // is about to get.
    const int index = static_cast<int>(_tree.nodes.size());
    const auto templateKey = j.find("template");
    if (templateKey != j.end()) {
        const std::string here = named ? (parentPath.empty() ? name : parentPath + "/" + name) : unnamed;
        if (!templateKey->is_string() || templateKey->get<std::string>().empty())
            return Fail(NodeLabel(here) + " field 'template': expected a content path, got " +
                        Shown(*templateKey));
        std::string why;
        auto prefab = LoadTemplateForContent(templateKey->get<std::string>(), why);
        if (!prefab) return Fail(NodeLabel(here) + " field 'template': " + why);
        const CompiledTree& source = PrefabAccess::Tree(*prefab);
        // Copies the template's nodes so the loaded prefab stays unchanged. With index 5 and
        // parent 3, the template's root (parent -1) gets parent 3, and a node whose parent was 2
        // gets 7. References inside the components move by the same offset.
        for (const NodeSpec& spec : source.nodes) {
            NodeSpec copy = spec;
            copy.parent = spec.parent < 0 ? parent : spec.parent + index;
            for (auto& component : copy.components)
                for (auto& assignment : component.fields) ShiftReferences(assignment.value, index);
            _tree.nodes.push_back(std::move(copy));
        }
        // The copied components bring their asset fields with them, so the flag has to carry over
        // to the tree that now holds them.
        _tree.hasAssets = _tree.hasAssets || source.hasAssets;
        // A name given here replaces the one from the template's root; otherwise the root keeps
        // its own.
        if (named) _tree.nodes[static_cast<std::size_t>(index)].name = name;
    } else {
        NodeSpec spec;
        spec.parent = parent;
        if (named) spec.name = name;
        _tree.nodes.push_back(std::move(spec));
    }
    // This reference points into the node vector and dies as soon as another node is added. The
    // path is copied from it right away and is what the rest of the method uses.
    const std::string& actualName = _tree.nodes[static_cast<std::size_t>(index)].name;
    const std::string path = parentPath.empty() ? actualName : parentPath + "/" + actualName;

    // Checked after the node is added because the path in the error line may depend on the
    // template's root name. The node left behind does no harm, since a failed compile discards the
    // whole tree.
    for (const auto& item : j.items()) {
        bool known = false;
        for (const char* key : kKeys) known = known || item.key() == key;
        if (!known) return Fail(NodeLabel(path) + " field '" + item.key() + "': unknown key");
    }
    if (templateKey == j.end() && j.contains("overrides"))
        return Fail(NodeLabel(path) + " field 'overrides': only a node with a \"template\" has overrides");

    // The order matters. Overrides run while the node holds nothing but the template's components,
    // so one listed under "components" here cannot be an override target. Children come last, as
    // they append further nodes behind this one.
    return ReadNodeSettings(j, index, path) && ReadOverrides(j, index, path) &&
           ReadComponents(j, index, path) && ReadChildren(j, index, path, depth);
}

// Writes just the keys that are present, so a template instance that sets "position" alone keeps
// the template's rotation, scale, tag and layer. Holding a reference to the node is fine here
// because this method adds no nodes.
bool Compiler::ReadNodeSettings(const Json& j, int index, const std::string& path) {
    NodeSpec& spec = _tree.nodes[static_cast<std::size_t>(index)];
    auto bad = [&](const char* field, const char* expected, const Json& value) {
        return Fail(NodeLabel(path) + " field '" + field + "': " + expected + ", got " + Shown(value));
    };
    if (auto it = j.find("tag"); it != j.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) return bad("tag", "expected a tag name", *it);
        spec.tag = it->get<std::string>();
    }
    if (auto it = j.find("layer"); it != j.end()) {
        // Stays -1 for any other JSON type, such as 2.5 or true, so the range check below refuses
        // those as well.
        int layer = -1;
        if (it->is_number_integer()) {
            const auto n = it->get<std::int64_t>();
            // The range is tested on the 64-bit value before narrowing; 4294967296 cut to 32 bits
            // first could pass as layer 0.
            if (n >= 0 && n <= 31) layer = static_cast<int>(n);
        } else if (it->is_string()) {
            layer = ContentLoader::ResolveLayer(it->get<std::string>());
        }
        if (layer < 0 || layer > 31) return bad("layer", "expected a layer 0..31 or a layer name", *it);
        spec.layer = layer;
    }
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean()) return bad("active", "expected true or false", *it);
        spec.active = it->get<bool>();
    }
    float v[3] = {0, 0, 0};
    if (auto it = j.find("position"); it != j.end()) {
        if (!ReadFloats(*it, 3, 3, v)) return bad("position", "expected [x,y,z]", *it);
        spec.position = {v[0], v[1], v[2]};
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        if (!ReadFloats(*it, 3, 3, v)) return bad("rotation", "expected Euler angles [x,y,z]", *it);
        spec.rotation = Quaternion::Euler(v[0], v[1], v[2]);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        if (!ReadFloats(*it, 3, 3, v)) return bad("scale", "expected [x,y,z]", *it);
        spec.scale = {v[0], v[1], v[2]};
    }
    return true;
}

// Adds components behind those that came from a template. Repeated types are accepted here, each
// as its own entry. Until the type name is known, errors identify a component by its position,
// counted from 1.
bool Compiler::ReadComponents(const Json& j, int index, const std::string& path) {
    auto it = j.find("components");
    if (it == j.end()) return true;
    if (!it->is_array())
        return Fail(NodeLabel(path) + " field 'components': expected an array, got " + Shown(*it));
    for (std::size_t k = 0; k < it->size(); ++k) {
        const Json& c = (*it)[k];
        const std::string label = NodeLabel(path) + " component #" + std::to_string(k + 1);
        if (!c.is_object()) return Fail(label + ": expected {\"type\": ...}, got " + Shown(c));
        auto type = c.find("type");
        if (type == c.end() || !type->is_string())
            return Fail(label + " field 'type': expected a component type name, got " +
                        (type == c.end() ? std::string("nothing") : Shown(*type)));
        const std::string typeName = type->get<std::string>();
        const TypeInfo* info = Registry::Find(typeName);
        // The registry can also hold types that are not components; those are refused with the
        // same message as a name it does not know.
        if (!info || !info->IsComponent())
            return Fail(NodeLabel(path) + " component '" + typeName + "': unknown component type");
        ComponentSpec spec;
        spec.type = info;
        if (!ReadComponentFields(c, spec, index, path)) return false;
        _tree.nodes[static_cast<std::size_t>(index)].components.push_back(std::move(spec));
    }
    return true;
}

// Passes the parent on as an index, not a pointer, because each child may make the node vector
// reallocate. On a template instance, these children join the ones the template already has.
bool Compiler::ReadChildren(const Json& j, int index, const std::string& path, int depth) {
    auto it = j.find("children");
    if (it == j.end()) return true;
    if (!it->is_array())
        return Fail(NodeLabel(path) + " field 'children': expected an array, got " + Shown(*it));
    for (const Json& child : *it)
        if (!ReadNode(child, index, path, depth + 1)) return false;
    return true;
}

// Changes fields of components on the template's root, which is the node at index; components on
// the template's inner nodes are out of reach here. If the root has several components of one
// type, the first is the target. The target pointer stays valid because reading fields adds no
// components to the tree.
bool Compiler::ReadOverrides(const Json& j, int index, const std::string& path) {
    auto it = j.find("overrides");
    if (it == j.end()) return true;
    if (!it->is_object())
        return Fail(NodeLabel(path) + " field 'overrides': expected {\"ComponentType\": {...}}, got " +
                    Shown(*it));
    for (const auto& item : it->items()) {
        const TypeInfo* info = Registry::Find(item.key());
        ComponentSpec* target = nullptr;
        for (auto& spec : _tree.nodes[static_cast<std::size_t>(index)].components)
            if (spec.type == info) {
                target = &spec;
                break;
            }
        if (!info || !target)
            return Fail(NodeLabel(path) + " component '" + item.key() +
                        "': the template's root has no such component");
        if (!item.value().is_object())
            return Fail(NodeLabel(path) + " component '" + item.key() +
                        "': expected an object of fields, got " + Shown(item.value()));
        // ReadComponentFields skips "type", so without this check the key would be ignored
        // silently.
        if (item.value().contains("type"))
            return Fail(NodeLabel(path) + " component '" + item.key() +
                        "' field 'type': not allowed in an override");
        if (!ReadComponentFields(item.value(), *target, index, path)) return false;
    }
    return true;
}

// Used for new components and for overrides. Each field is appended, not replaced: overriding a
// field that the template also sets leaves two assignments in the list, the template's first and
// the override after it, so keep the list in order.
bool Compiler::ReadComponentFields(const Json& j, ComponentSpec& spec, int index, const std::string& path) {
    const std::string component = "component '" + spec.type->Name() + "'";
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        if (key == "type") continue;
        if (key == "enabled") {
            if (!item.value().is_boolean())
                return Fail(NodeLabel(path) + " " + component +
                            " field 'enabled': expected true or false, got " + Shown(item.value()));
            spec.enabled = item.value().get<bool>();
            continue;
        }
        const FieldInfo* field = spec.type->FindField(key);
        // stateOnly fields are registered but may not be set from content files; the message tells
        // them apart from misspelled names.
        if (!field || field->stateOnly) {
            std::string line = NodeLabel(path);
            line.append(" ").append(component).append(" field '").append(key).append("': ");
            return Fail(line.append(field ? "state, not a designer field" : "unknown field"));
        }
        Assignment assignment;
        assignment.field = field;
        if (!ReadValue(*field, item.value(), assignment.value, Where{index, path, component, key}))
            return false;
        spec.fields.push_back(std::move(assignment));
    }
    return true;
}

// Checks j against the field's kind and stores it in out, calling itself for record fields and
// list elements. The Where grows with each level, so an error names the innermost field. Expects a
// fresh Value, because a null or empty reference returns without touching the target.
bool Compiler::ReadValue(const FieldInfo& f, const Json& j, Value& out, const Where& w) {
    out.kind = f.kind;
    auto bad = [&](const std::string& expected) {
        return Fail(NodeLabel(w.nodePath) + " " + w.Label() + ": " + expected + ", got " + Shown(j));
    };
    // Saves the path and its starting node rather than looking the node up now, since the target
    // may come later in the file. ResolveValue finishes the job, and file and where let later
    // errors still name this spot.
    auto reference = [&](const std::string& path) {
        out.pending = true;
        out.refPath = path;
        out.refOrigin = w.origin;
        out.file = _fileName;
        out.where = w.Label();
        ++_pending;
    };
    switch (f.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) return bad("expected true or false");
            out.b = j.get<bool>();
            return true;
        case FieldKind::Int: {
            // A number written as 1.0 or 1e3 is parsed as floating point and is refused here, even
            // though its value is whole.
            if (!j.is_number_integer()) return bad("expected an integer");
            // The parser stores non-negative integers as unsigned, so those are compared as
            // unsigned. Read as signed, 18446744073709551615 would turn into -1 and pass the
            // check; 3000000000 is refused for exceeding INT_MAX.
            if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)
                                       : (j.get<std::int64_t>() < INT_MIN || j.get<std::int64_t>() > INT_MAX))
                return bad("expected an integer that fits in 32 bits");
            out.i = static_cast<int>(j.get<std::int64_t>());
            // A value out of range is corrected and logged, but it does not refuse the file: with
            // a range of 0 to 100, 250 is reported and stored as 100.
            if (f.range) {
                const double clamped =
                    std::clamp(static_cast<double>(out.i), f.range->first, f.range->second);
                if (clamped != out.i) ReportClamped(w, j, clamped, *f.range);
                out.i = static_cast<int>(clamped);
            }
            return true;
        }
        case FieldKind::Float:
            if (!ReadFloat(j, out.f[0])) return bad("expected a number");
            if (f.range) {
                const double clamped =
                    std::clamp(static_cast<double>(out.f[0]), f.range->first, f.range->second);
                if (clamped != out.f[0]) ReportClamped(w, j, clamped, *f.range);
                out.f[0] = static_cast<float>(clamped);
            }
            return true;
        case FieldKind::String:
            if (!j.is_string()) return bad("expected a string");
            out.text = j.get<std::string>();
            return true;
        case FieldKind::Vector2:
            // bad() records the error and returns false, so the whole expression is true exactly
            // when the floats were read.
            return ReadFloats(j, 2, 2, out.f) || bad("expected [x,y]");
        case FieldKind::Vector3:
            return ReadFloats(j, 3, 3, out.f) || bad("expected [x,y,z]");
        case FieldKind::Color:
            // Preset for the three-number form. Array components are stored as written, without
            // the division by 255 that hex pairs get.
            out.f[3] = 1.0f;
            if (j.is_string() ? ReadHexColor(j.get<std::string>(), out.f) : ReadFloats(j, 3, 4, out.f))
                return true;
            return bad("expected [r,g,b] or [r,g,b,a] or \"#RRGGBB\" or \"#RRGGBBAA\"");
        case FieldKind::Quaternion: {
            float e[3] = {0, 0, 0};
            if (!ReadFloats(j, 3, 3, e)) return bad("expected Euler angles [x,y,z]");
            const Quaternion q = Quaternion::Euler(e[0], e[1], e[2]);
            // Files give Euler angles, but the value holds the finished quaternion in the order x,
            // y, z, w.
            out.f[0] = q.x, out.f[1] = q.y, out.f[2] = q.z, out.f[3] = q.w;
            return true;
        }
        case FieldKind::Enum: {
            const EnumInfo* info = f.enumInfo;
            // Without a table of names, any integer that fits in 32 bits is accepted and strings
            // are refused. With one, a value must be a listed name or the number of a listed name.
            const bool named = info && !info->values.empty();
            auto expected = [&] {
                std::string names;
                if (named)
                    for (const auto& [n, v] : info->values) names += (names.empty() ? "" : ", ") + n;
                return named ? "expected one of " + names : std::string("expected an integer");
            };
            if (j.is_string() && named && info->ValueOf(j.get<std::string>(), out.i)) return true;
            if (j.is_number_integer()) {
                const auto n = j.get<std::int64_t>();
                if (n >= INT_MIN && n <= INT_MAX && (!named || !info->NameOf(static_cast<int>(n)).empty())) {
                    out.i = static_cast<int>(n);
                    return true;
                }
            }
            return bad(expected());
        }
        case FieldKind::NodeRef:
            // Null or an empty string means no target. Nothing is registered, so ResolveValue has
            // nothing to look up for this value.
            if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return true;
            if (!j.is_string()) return bad("expected a node path");
            reference(j.get<std::string>());
            return true;
        case FieldKind::ComponentRef: {
            if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return true;
            // The short form gives a path without a type, so refType stays unset and ResolveValue
            // checks only that the node exists. The object form can name the type as well.
            if (j.is_string()) {
                reference(j.get<std::string>());
                return true;
            }
            const char* shape = "expected a node path or {\"node\": path, \"type\": name}";
            if (!j.is_object() || !j.contains("node") || !j["node"].is_string()) return bad(shape);
            // Any extra key refuses the value, so a misspelled "type" is not passed over in
            // silence.
            for (const auto& item : j.items())
                if (item.key() != "node" && item.key() != "type") return bad(shape);
            const TypeInfo* type = nullptr;
            if (auto t = j.find("type"); t != j.end()) {
                if (!t->is_string()) return bad(shape);
                type = Registry::Find(t->get<std::string>());
                if (!type || !type->IsComponent())
                    return Fail(NodeLabel(w.nodePath) + " " + w.Label() + ": unknown component type '" +
                                t->get<std::string>() + "'");
            }
            reference(j["node"].get<std::string>());
            out.refType = type;
            return true;
        }
        case FieldKind::PrefabRef:
        case FieldKind::AssetRef: {
            // Stored with the value because an asset is loaded during building, when this Compiler
            // and its Where no longer exist.
            out.where = w.Label();
            out.file = _fileName;
            if (j.is_null()) return true;
            if (!j.is_string()) return bad("expected a content path");
            out.text = j.get<std::string>();
            if (out.text.empty()) return true;
            if (f.kind == FieldKind::AssetRef) {
                _tree.hasAssets = true;  // loaded while building, through the field's own type
                return true;
            }
            // Calling LoadTemplateForContent for a template on the stack would report a cycle.
            // That is right for a "template" key, which copies nodes, but a value holds just the
            // path and so may name the template it sits in.
            if (TemplateInProgress(out.text)) return true;  // names a template being read: linked later
            std::string why;
            // Loaded here to refuse a broken template while this file is being read. The loaded
            // prefab is not kept in the value, which stores its path.
            if (!LoadTemplateForContent(out.text, why))
                return Fail(NodeLabel(w.nodePath) + " " + w.Label() + ": " + why);
            return true;
        }
        case FieldKind::Record: {
            if (!j.is_object() || !f.record) return bad("expected an object");
            for (const auto& item : j.items()) {
                const FieldInfo* sub = f.record->FindField(item.key());
                // Extends the field path for error lines: field "speed" inside "stats" is shown as
                // "stats.speed".
                Where inner{w.origin, w.nodePath, w.component, w.field + "." + item.key()};
                if (!sub) return Fail(NodeLabel(w.nodePath) + " " + inner.Label() + ": unknown field");
                if (sub->stateOnly)
                    return Fail(NodeLabel(w.nodePath) + " " + inner.Label() +
                                ": state, not a designer field");
                Value value;
                if (!ReadValue(*sub, item.value(), value, inner)) return false;
                out.fields.push_back(Assignment{sub, std::move(value)});
            }
            return true;
        }
        case FieldKind::List: {
            if (!j.is_array() || !f.element) return bad("expected an array");
            // Sized up front so that each element is read straight into its own slot. Indices in
            // error lines start at 0, as in "route[2]".
            out.items.resize(j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                Where inner{w.origin, w.nodePath, w.component, w.field + "[" + std::to_string(i) + "]"};
                if (!ReadValue(*f.element, j[i], out.items[i], inner)) return false;
            }
            return true;
        }
    }
    // Each case above returns, so this is reached just for a kind the switch does not list.
    return bad("a supported value");
}

// Logs directly and leaves _error alone, which is why reading goes on after a clamp. The value is
// shown as the file wrote it. The stream prints limits compactly, 100 and not 100.000000 as
// std::to_string would.
void Compiler::ReportClamped(const Where& w, const Json& j, double clamped,
                             const std::pair<double, double>& range) {
    auto number = [](double v) {
        std::ostringstream text;
        text << v;
        return text.str();
    };
    Log::Error("Content: " + _file + ": " + NodeLabel(w.nodePath) + " " + w.Label() + ": " + Shown(j) +
               " is outside " + number(range.first) + " to " + number(range.second) + "; clamped to " +
               number(clamped));
}

// Climbs the parent links and so collects names leaf first; the reverse loop turns hand, arm, body
// into "body/arm/hand".
std::string Compiler::PathOf(int index) const {
    std::vector<const std::string*> names;
    for (int n = index; n >= 0; n = _tree.nodes[static_cast<std::size_t>(n)].parent)
        names.push_back(&_tree.nodes[static_cast<std::size_t>(n)].name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path.append(path.empty() ? "" : "/").append(**it);
    return path;
}

// Returns the index of the node a reference path leads to, or -1 as soon as a step fails. A
// leading '/' starts at the root with that name; any other path starts at origin. From body/arm,
// "../leg/foot" goes up to body, then down to leg and foot. Needs _children to be filled.
int Compiler::FindNode(int origin, const std::string& path) const {
    std::string_view rest = path;
    int current = origin;
    if (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
        const auto slash = rest.find('/');
        const std::string_view rootName = rest.substr(0, slash);
        current = -1;
        for (std::size_t i = 0; i < _tree.nodes.size(); ++i)
            if (_tree.nodes[i].parent < 0 && _tree.nodes[i].name == rootName) {
                current = static_cast<int>(i);
                break;
            }
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    while (current >= 0 && !rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // Advanced before the segment is examined, so the continue statements below still make
        // progress through the path.
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // Going above a root yields its parent, -1, which ends the loop as not found. Another
            // root has to be reached with a leading '/'.
            current = _tree.nodes[static_cast<std::size_t>(current)].parent;
            continue;
        }
        int next = -1;
        // If several children share the name, the one that comes first in the node list is taken.
        for (int child : _children[static_cast<std::size_t>(current)])
            if (_tree.nodes[static_cast<std::size_t>(child)].name == segment) {
                next = child;
                break;
            }
        current = next;
    }
    return current;
}

bool Compiler::ResolveValue(Value& v) {
    // The steps below run whether or not this value was pending, because a list or record is not a
    // reference itself but may contain some.
    if (v.pending) {
        const int target = FindNode(v.refOrigin, v.refPath);
        const std::string at = NodeLabel(PathOf(v.refOrigin)) + " " + v.where + ": ";
        if (target < 0) return Fail(at + "no node at '" + v.refPath + "'");
        v.node = target;
        // Which component of the target is meant is settled on the built copy (the field's type
        // check needs a real component); a type named outright must at least be there.
        if (v.kind == FieldKind::ComponentRef && v.refType) {
            bool found = false;
            for (const auto& component : _tree.nodes[static_cast<std::size_t>(target)].components)
                found = found || component.type == v.refType;
            if (!found)
                return Fail(at + "node '" + PathOf(target) + "' has no component '" + v.refType->Name() +
                            "'");
        }
        // Marks the value as finished. From here on the node index counts, and it is what
        // ShiftReferences moves when this tree is copied into another.
        v.pending = false;
        v.refPath.clear();
    }
    for (auto& item : v.items)
        if (!ResolveValue(item)) return false;
    for (auto& [field, sub] : v.fields)
        if (!ResolveValue(sub)) return false;
    return true;
}

// Second pass, run once all nodes are in the list, so a reference may point forward in the file.
// Each file resolves against its own tree: a template's references stay within that template,
// while a scene's can reach into nodes copied from templates.
bool Compiler::ResolveReferences() {
    if (_pending == 0) return true;
    _children.assign(_tree.nodes.size(), {});
    // Walking the list in index order keeps each node's children in the order they were read.
    for (std::size_t i = 0; i < _tree.nodes.size(); ++i)
        if (_tree.nodes[i].parent >= 0)
            _children[static_cast<std::size_t>(_tree.nodes[i].parent)].push_back(static_cast<int>(i));
    for (auto& node : _tree.nodes)
        for (auto& component : node.components)
            for (auto& assignment : component.fields)
                if (!ResolveValue(assignment.value)) return false;
    return true;
}

std::string ParseErrorText(const std::exception& e) {
    std::string what = e.what();
    if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        what = what.substr(close + 2);
    return what;
}

enum class FileKind { Scene, Template };

// Common path for both kinds of file: parse, check the outer object, read the nodes, resolve
// references. The result has either a tree or an error line, and exceptions from parsing or
// reading are turned into error lines too.
CompileResult Compile(const std::string& text, const std::string& file, FileKind kind) {
    CompileResult result;
    auto fail = [&](const std::string& line) {
        // Drops the partly built tree, because callers such as CompileTemplate take a null tree as
        // the sign of failure.
        result.tree.reset();
        result.error = line;
        return result;
    };
    Json doc;
    try {
        // Comments in the file are accepted. Parsing has its own try block so that a syntax error
        // is worded differently from a failure while reading the nodes.
        doc = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const std::exception& e) {
        return fail("Content: " + file + ": not valid JSON: " + ParseErrorText(e));
    }
    try {
        result.tree = std::make_shared<CompiledTree>();
        result.tree->file = file;
        Compiler compiler(file, *result.tree);
        const char* key = kind == FileKind::Scene ? "nodes" : "root";
        const char* shape = kind == FileKind::Scene ? "{\"nodes\": [...]}" : "{\"root\": {...}}";
        if (!doc.is_object() || !doc.contains(key))
            return fail("Content: " + file + ": expected " + shape + ", got " + Shown(doc));
        // The single expected key is the only one allowed at the top level.
        for (const auto& item : doc.items())
            if (item.key() != key)
                return fail("Content: " + file + ": field '" + item.key() + "': unknown key");
        bool ok = true;
        if (kind == FileKind::Scene) {
            const Json& nodes = doc["nodes"];
            if (!nodes.is_array())
                return fail("Content: " + file + ": field 'nodes': expected an array, got " + Shown(nodes));
            for (const Json& node : nodes) {
                ok = compiler.ReadNode(node, -1, "");
                if (!ok) break;
            }
        } else {
            const Json& root = doc["root"];
            // Tested here although ReadNode also refuses a non-object, because ReadNode's message
            // for a node without a parent speaks of the field 'nodes', which a template does not
            // have.
            if (!root.is_object())
                return fail("Content: " + file + ": field 'root': expected a node object, got " +
                            Shown(root));
            ok = compiler.ReadNode(root, -1, "");
        }
        // Skipped after a failed read: the tree is incomplete then, and the first error is already
        // recorded.
        ok = ok && compiler.ResolveReferences();
        if (!ok) return fail(compiler.Error());
    } catch (const std::exception& e) {
        return fail("Content: " + file + ": cannot be read: " + std::string(e.what()));
    }
    return result;
}
}  // namespace

// Compares the path text exactly, so a template is recognised under the spelling it was compiled
// with.
bool TemplateInProgress(const std::string& path) {
    for (const auto& p : TemplateStack())
        if (p == path) return true;
    return false;
}

// Unlike a template, a scene is not put on the template stack and gets no trial build here.
CompileResult CompileScene(const std::string& text, const std::string& file) {
    return Compile(text, file, FileKind::Scene);
}

CompileResult CompileTemplate(const std::string& text, const std::string& file) {
    // Held until the function returns, so the path also counts as in progress during the trial
    // build below.
    TemplateScope scope(file);
    CompileResult result = Compile(text, file, FileKind::Template);
    if (!result.tree) return result;
    // One trial build finds what only a built copy shows (assets that cannot be loaded), so a
    // broken template is refused when it is read, not at its first use in the middle of play.
    BuildResult trial = BuildTree(*result.tree, /*runChecks=*/false);
    // Just the error of the trial build is used; the built copy is dropped on return. A failure
    // clears the tree, so the caller sees the same kind of result as for a file that did not
    // compile.
    if (!trial.error.empty()) {
        result.tree.reset();
        result.error = trial.error;
    }
    return result;
}

}  // namespace Engine::ContentDetail
