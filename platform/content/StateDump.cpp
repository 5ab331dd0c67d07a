/*
 * Writes a world as stable, comparable JSON text. Nodes are walked depth-first into one flat
 * array, and each component's fields are read through the type registry, either from the member's
 * address or through a getter, before being turned into JSON by kind. Records and lists recurse
 * through the same functions. Numbers are rounded on the way, and the ordered JSON type keeps keys
 * in insertion order, so the layout follows the order of the data.
 */
#include "platform/content/StateDump.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/store/FileIO.h"
#include "platform/store/PlayerPrefs.h"

namespace Engine {
namespace {
using Json = nlohmann::ordered_json;

// Scales, rounds and scales back: 1.23456 becomes 12345.6, then 12346, then 1.2346. A tiny
// negative such as -0.00001 rounds to -0, which the last line turns into plain 0.
double Round4(double v) {
    if (!std::isfinite(v)) return v;  // written as null
    const double r = std::round(v * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;  // -0 reads as 0
}

/// Euler angles in [0, 360): 359.99999 rounds to 360 and is written as 0.
double Angle4(double v) {
    // The single subtraction below suits angles of about one turn at most; a negative angle passes
    // through unchanged.
    double r = Round4(v);
    if (r >= 360.0) r -= 360.0;
    return r == 0.0 ? 0.0 : r;
}

Json Vec(Vector3 v) { return Json::array({Round4(v.x), Round4(v.y), Round4(v.z)}); }
Json Euler(Vector3 e) { return Json::array({Angle4(e.x), Angle4(e.y), Angle4(e.z)}); }

// Declared ahead because a record makes MemberValue call FieldsOf, which comes back to MemberValue
// for each nested field.
Json FieldsOf(const TypeInfo& type, const void* object);
Json FieldValue(const FieldInfo& f, const void* object);

/// A value of the field's kind stored at `member`.
Json MemberValue(const FieldInfo& f, const void* member) {
    // The kind alone decides which type the untyped pointer is cast to, so it must match the
    // member's real type.
    switch (f.kind) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(member);
        case FieldKind::Int:
            return *static_cast<const int*>(member);
        case FieldKind::Float:
            // Widening to double exposes float noise: 0.1f becomes 0.10000000149, which rounds
            // back to 0.1.
            return Round4(*static_cast<const float*>(member));
        case FieldKind::String:
            return *static_cast<const std::string*>(member);
        case FieldKind::Vector2: {
            const auto& v = *static_cast<const Vector2*>(member);
            return Json::array({Round4(v.x), Round4(v.y)});
        }
        case FieldKind::Vector3:
            return Vec(*static_cast<const Vector3*>(member));
        case FieldKind::Color: {
            const auto& c = *static_cast<const Color*>(member);
            return Json::array({Round4(c.r), Round4(c.g), Round4(c.b), Round4(c.a)});
        }
        case FieldKind::Quaternion:
            return Euler(static_cast<const Quaternion*>(member)->EulerAngles());
        case FieldKind::Enum: {
            int value = 0;
            // The member may be any int-sized enum type, so its bytes are copied instead of being
            // read through an int pointer, which the aliasing rules do not allow.
            std::memcpy(&value, member, sizeof(int));
            const std::string name = f.enumInfo ? f.enumInfo->NameOf(value) : std::string();
            // A value without a registered name is written as its number, so it still shows up in
            // a comparison.
            return name.empty() ? Json(value) : Json(name);
        }
        case FieldKind::NodeRef: {
            const Node* node = static_cast<const Ref<Node>*>(member)->Get();
            return node ? Json(node->Path()) : Json(nullptr);
        }
        case FieldKind::ComponentRef: {
            const Component* c = f.getComponent ? f.getComponent(member) : nullptr;
            if (!c) return nullptr;
            // A component that has no node still gets its type written, with null for the node.
            return Json{{"node", c->NodePtr() ? Json(c->NodePtr()->Path()) : Json(nullptr)},
                        {"type", c->TypeName()}};
        }
        case FieldKind::PrefabRef:
        case FieldKind::AssetRef: {
            const std::string path = f.assetPath ? f.assetPath(member) : std::string();
            return path.empty() ? Json(nullptr) : Json(path);
        }
        case FieldKind::Record:
            return f.record ? FieldsOf(*f.record, member) : Json(nullptr);
        case FieldKind::List: {
            Json out = Json::array();
            if (!f.element) return out;
            void* list = const_cast<void*>(member);  // listAt has no const form; only read here
            const std::size_t n = f.listSize(member);
            // Each item is read with the element's own description, so lists of records or of
            // lists nest naturally.
            for (std::size_t i = 0; i < n; ++i) out.push_back(MemberValue(*f.element, f.listAt(list, i)));
            return out;
        }
    }
    return nullptr;
}

/// A state value read through a getter, which writes into scratch storage of the field's type.
Json GetterValue(const FieldInfo& f, const void* object) {
    // Taking scratch by value gives each call its own storage of the right type. It lives until
    // MemberValue has copied the value into JSON, so the getter may return a pointer into it.
    auto read = [&](auto scratch) { return MemberValue(f, f.getter(object, &scratch)); };
    switch (f.kind) {
        case FieldKind::Bool:
            return read(false);
        case FieldKind::Int:
            return read(0);
        case FieldKind::Float:
            return read(0.0f);
        case FieldKind::String:
            return read(std::string());
        case FieldKind::Vector2:
            return read(Vector2{});
        case FieldKind::Vector3:
            return read(Vector3{});
        case FieldKind::Color:
            return read(Color{});
        case FieldKind::Quaternion:
            return read(Quaternion{});
        case FieldKind::NodeRef:
            return read(Ref<Node>());
        case FieldKind::Enum: {
            // Storage for an int-sized enum: copying bytes in gives it a value of any such type.
            alignas(int) unsigned char storage[sizeof(int)];
            const int zero = 0;
            std::memcpy(storage, &zero, sizeof(int));
            return MemberValue(f, f.getter(object, storage));
        }
        default:
            // Component and asset references, records and lists have no scratch type known here.
            return nullptr;
    }
}

Json FieldValue(const FieldInfo& f, const void* object) {
    // A getter takes precedence over an address; a field with neither is written as null.
    if (f.getter) return GetterValue(f, object);
    if (!f.address) return nullptr;
    // The accessor takes a non-const pointer; the object is only read here.
    return MemberValue(f, f.address(const_cast<void*>(object)));
}

Json FieldsOf(const TypeInfo& type, const void* object) {
    Json out = Json::object();
    // Assigning by key means that a repeated field name would keep its first place but hold the
    // last value.
    for (const FieldInfo& f : type.Fields()) out[f.name] = FieldValue(f, object);
    return out;
}

void DumpNode(const Node& node, Json& nodes) {
    Json components = Json::array();
    for (const auto& c : node.Components()) {
        // Casting to void this way yields the start of the most derived object, which can differ
        // from the Component pointer under multiple inheritance. The field accessors are given
        // this address.
        const void* object = dynamic_cast<const void*>(c.get());
        components.push_back(Json{
            {"type", c->TypeName()}, {"enabled", c->Enabled()}, {"fields", FieldsOf(c->Type(), object)}});
    }
    // Braces holding only pairs that begin with a string become a JSON object, not an array.
    nodes.push_back(Json{{"path", node.Path()},
                         {"tag", node.Tag()},
                         {"layer", node.Layer()},
                         {"activeSelf", node.ActiveSelf()},
                         {"activeInHierarchy", node.ActiveInHierarchy()},
                         {"position", Vec(node.Position())},
                         {"euler", Euler(node.EulerAngles())},
                         {"components", std::move(components)}});
    // Children are visited whether or not the node is active, and each lands after its parent in
    // the same flat array.
    for (int i = 0; i < node.ChildCount(); ++i) DumpNode(*node.GetChild(i), nodes);
}

Json Preferences() {
    Json out = Json::object();
    // Entries keep the order in which the store lists its keys.
    for (const PrefEntry& e : PlayerPrefs::Keys()) {
        switch (e.kind) {
            case PrefEntry::Kind::Int:
                out[e.key] = e.i;
                break;
            case PrefEntry::Kind::Float:
                out[e.key] = Round4(e.f);
                break;
            case PrefEntry::Kind::String:
                out[e.key] = e.s;
                break;
        }
    }
    return out;
}
}  // namespace

std::string StateDumpString(const World& world) {
    Json nodes = Json::array();
    for (const auto& root : world.Roots()) DumpNode(*root, nodes);
    Json dump{{"timeScale", Round4(world.GetClock().timeScale)},
              {"prefs", Preferences()},
              {"nodes", std::move(nodes)}};
    // The default handler throws on invalid UTF-8, which a name or preference might contain;
    // replace writes U+FFFD instead. The false leaves valid non-ASCII text unescaped.
    return dump.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool WriteStateDump(const World& world, const std::string& path) {
    const std::string text = StateDumpString(world);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The span only borrows the bytes, so text has to outlive this call.
    return File::WriteAllBytesAtomic(path, std::span<const std::uint8_t>(bytes, text.size()));
}

}  // namespace Engine
