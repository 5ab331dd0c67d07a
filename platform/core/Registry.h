#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"

namespace Engine {

class Node;
class Prefab;
class TypeInfo;

/// What a designer field holds; the content loader and the state dump switch on it.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Color,
    Quaternion,
    Enum,          // an int-sized enum with registered names
    NodeRef,       // Ref<Node>
    ComponentRef,  // Ref<C> for a component type C (or an interface)
    PrefabRef,     // std::shared_ptr<Prefab>
    AssetRef,      // std::shared_ptr<A> for an Asset type A
    Record,        // a plain nested settings record with its own fields
    List,          // std::vector<E> of any kind above
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    /// Name of a value, or "" when it has none.
    std::string NameOf(int value) const;
    /// Value of a name; false when unknown.
    bool ValueOf(std::string_view valueName, int& out) const;
};

/// One designer field (or, with `stateOnly`, a value that only the state dump reads).
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool stateOnly = false;
    /// Address of the member inside an object of the owning type.
    std::function<void*(void*)> address;
    /// For State values read through a getter: writes the value into scratch storage of the
    /// field's kind and returns its address (the dump reads it like a member).
    std::function<const void*(const void*, void* scratch)> getter;

    /// Designer range of an Int or Float field: content outside [first, second] is one error line
    /// naming file, node and field, and the value is clamped into it.
    std::optional<std::pair<double, double>> range;

    const EnumInfo* enumInfo = nullptr;                          // Enum
    const TypeInfo* record = nullptr;                            // Record
    std::function<bool(const Component*)> acceptsComponent;      // ComponentRef: type check
    std::string refTypeName;                                     // ComponentRef / AssetRef: for messages
    std::function<void(void* member, Component*)> setComponent;  // ComponentRef
    std::function<Component*(const void* member)> getComponent;  // ComponentRef
    std::function<bool(void* member, const std::string& path)> setAsset;  // AssetRef
    std::function<std::string(const void* member)> assetPath;             // AssetRef

    // List
    std::shared_ptr<FieldInfo> element;
    std::function<std::size_t(const void*)> listSize;
    std::function<void(void*, std::size_t)> listResize;
    std::function<void*(void*, std::size_t)> listAt;
};

/// A registered component or record type: its name, factory, designer fields and the methods
/// that timed calls, animation events and buttons may call by name.
class TypeInfo {
public:
    const std::string& Name() const { return _name; }
    bool IsComponent() const { return static_cast<bool>(_create); }
    const std::vector<FieldInfo>& Fields() const { return _fields; }
    const FieldInfo* FindField(std::string_view name) const;
    /// Calls a registered method on an object of this type; false when there is none.
    bool Call(Component& target, std::string_view method) const;
    bool HasMethod(std::string_view method) const;
    std::unique_ptr<Component> Create() const { return _create ? _create() : nullptr; }

private:
    template <class T>
    friend class TypeBuilder;
    friend class Registry;

    std::string _name;
    std::type_index _cpp = typeid(void);
    std::function<std::unique_ptr<Component>()> _create;
    std::vector<FieldInfo> _fields;
    std::unordered_map<std::string, std::function<void(Component&)>> _methods;
};

template <class T>
class TypeBuilder;

namespace detail {
template <class M>
struct FieldTraits;
}  // namespace detail

/// The type registry. Component types register once at start-up (see RegisterEngineTypes and
/// the game's RegisterGameTypes); content names them by their registered name.
class Registry {
public:
    /// Registers T under `name`, running T::Reflect(TypeBuilder<T>&) when T has one.
    template <class T>
    static TypeInfo& Register(std::string name);
    /// The TypeInfo of T; types that were never registered get a nameless entry on first use.
    template <class T>
    static const TypeInfo& Of();
    static const TypeInfo* Find(std::string_view name);
    static const std::vector<const TypeInfo*>& All();

    /// Registers the names of an enum's values so content can write them by name.
    template <class E>
    static const EnumInfo& Enum(std::string name, std::vector<std::pair<std::string, E>> values);
    template <class E>
    static const EnumInfo* EnumOf();

private:
    static TypeInfo& Slot(std::type_index type, bool* created);
    static void Name(TypeInfo& info, std::string name);
    static EnumInfo& EnumSlot(std::type_index type);
    static const EnumInfo* FindEnum(std::type_index type);
};

/// Fluent description of a type's designer fields, state values and named methods.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    /// A designer field: content sets it, the dump writes it.
    template <class M, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, M C::*member) {
        _info._fields.push_back(MakeMember<M, C>(std::move(name), member, false));
        return *this;
    }
    /// A designer field reached through an accessor (an element of an array member, say).
    template <class M, class Accessor>
    TypeBuilder& FieldAt(std::string name, Accessor accessor) {
        FieldInfo f;
        detail::FieldTraits<M>::Describe(f);
        f.name = std::move(name);
        f.address = [accessor](void* object) -> void* {
            M* member = accessor(*static_cast<T*>(object));
            return member;
        };
        _info._fields.push_back(std::move(f));
        return *this;
    }
    /// Public state that the dump writes but content may not set.
    template <class M, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& State(std::string name, M C::*member) {
        _info._fields.push_back(MakeMember<M, C>(std::move(name), member, true));
        return *this;
    }
    /// Public state read through a getter.
    template <class M, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& State(std::string name, M (C::*getter)() const) {
        FieldInfo f;
        detail::FieldTraits<std::remove_cvref_t<M>>::Describe(f);
        f.name = std::move(name);
        f.stateOnly = true;
        f.getter = [getter](const void* object, void* scratch) -> const void* {
            auto* out = static_cast<std::remove_cvref_t<M>*>(scratch);
            *out = (static_cast<const T*>(object)->*getter)();
            return out;
        };
        _info._fields.push_back(std::move(f));
        return *this;
    }
    /// Limits the designer field added last (an Int or a Float) to [min, max]: a tuning value
    /// out of range in content is clamped, with one error line when the file is read (not once per
    /// object made from it), so a slip cannot hang or flood the game.
    TypeBuilder& Range(double min, double max) {
        _info._fields.back().range = std::make_pair(min, max);
        return *this;
    }
    /// A method that timed calls, animation events and buttons may call by name.
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, void (C::*method)()) {
        _info._methods[std::move(name)] = [method](Component& c) { (static_cast<T&>(c).*method)(); };
        return *this;
    }

    /// A class-wide function callable by name (a button bound to a static entry point).
    TypeBuilder& Method(std::string name, void (*function)()) {
        _info._methods[std::move(name)] = [function](Component&) { function(); };
        return *this;
    }

private:
    template <class M, class C>
    static FieldInfo MakeMember(std::string name, M C::*member, bool stateOnly) {
        FieldInfo f;
        detail::FieldTraits<M>::Describe(f);
        f.name = std::move(name);
        f.stateOnly = stateOnly;
        f.address = [member](void* object) -> void* { return &(static_cast<T*>(object)->*member); };
        return f;
    }

    TypeInfo& _info;
};

// ---------------------------------------------------------------------------------------------
// Field kinds by C++ type.
namespace detail {

template <class M>
concept HasReflect = requires(TypeBuilder<M>& b) {
    M::Reflect(b);
};

template <class M>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {
    using Element = E;
};

template <class M>
struct IsRef : std::false_type {};
template <class E>
struct IsRef<Ref<E>> : std::true_type {
    using Target = E;
};

template <class M>
struct IsSharedPtr : std::false_type {};
template <class E>
struct IsSharedPtr<std::shared_ptr<E>> : std::true_type {
    using Target = E;
};

/// A type can describe itself as a field kind (a layer mask stored as one int, say).
template <class M>
concept DescribesField = requires(FieldInfo& f) {
    M::DescribeField(f);
};

template <class M>
struct FieldTraits {
    static void Describe(FieldInfo& f) {
        if constexpr (DescribesField<M>) {
            M::DescribeField(f);
        } else if constexpr (std::is_same_v<M, bool>) {
            f.kind = FieldKind::Bool;
        } else if constexpr (std::is_same_v<M, int>) {
            f.kind = FieldKind::Int;
        } else if constexpr (std::is_same_v<M, float>) {
            f.kind = FieldKind::Float;
        } else if constexpr (std::is_same_v<M, std::string>) {
            f.kind = FieldKind::String;
        } else if constexpr (std::is_same_v<M, Vector2>) {
            f.kind = FieldKind::Vector2;
        } else if constexpr (std::is_same_v<M, Vector3>) {
            f.kind = FieldKind::Vector3;
        } else if constexpr (std::is_same_v<M, Color>) {
            f.kind = FieldKind::Color;
        } else if constexpr (std::is_same_v<M, Quaternion>) {
            f.kind = FieldKind::Quaternion;
        } else if constexpr (std::is_enum_v<M>) {
            static_assert(sizeof(M) == sizeof(int), "designer enums must be int-sized");
            f.kind = FieldKind::Enum;
            f.enumInfo = Registry::EnumOf<M>();
        } else if constexpr (IsRef<M>::value) {
            using Target = typename IsRef<M>::Target;
            if constexpr (std::is_same_v<Target, Node>) {
                f.kind = FieldKind::NodeRef;
            } else {
                f.kind = FieldKind::ComponentRef;
                f.refTypeName = typeid(Target).name();
                f.acceptsComponent = [](const Component* c) {
                    return dynamic_cast<const Target*>(c) != nullptr;
                };
                f.setComponent = [](void* member, Component* c) {
                    *static_cast<M*>(member) = M(c ? dynamic_cast<Target*>(c) : nullptr);
                };
                f.getComponent = [](const void* member) -> Component* {
                    return dynamic_cast<Component*>(static_cast<const M*>(member)->Get());
                };
            }
        } else if constexpr (IsSharedPtr<M>::value) {
            using Target = typename IsSharedPtr<M>::Target;
            static_assert(std::is_base_of_v<Asset, Target>, "shared_ptr fields hold assets");
            f.kind = std::is_same_v<Target, Prefab> ? FieldKind::PrefabRef : FieldKind::AssetRef;
            f.refTypeName = typeid(Target).name();
            f.setAsset = [](void* member, const std::string& path) {
                auto asset = Assets::Load<Target>(path);
                *static_cast<M*>(member) = asset;
                return asset != nullptr;
            };
            f.assetPath = [](const void* member) -> std::string {
                const auto& p = *static_cast<const M*>(member);
                return p ? p->Path() : std::string();
            };
        } else if constexpr (IsVector<M>::value) {
            using E = typename IsVector<M>::Element;
            f.kind = FieldKind::List;
            f.element = std::make_shared<FieldInfo>();
            FieldTraits<E>::Describe(*f.element);
            f.listSize = [](const void* v) { return static_cast<const M*>(v)->size(); };
            f.listResize = [](void* v, std::size_t n) { static_cast<M*>(v)->resize(n); };
            f.listAt = [](void* v, std::size_t i) -> void* { return &(*static_cast<M*>(v))[i]; };
        } else if constexpr (HasReflect<M>) {
            f.kind = FieldKind::Record;
            f.record = &Registry::Of<M>();
        } else {
            static_assert(sizeof(M) == 0, "unsupported designer field type");
        }
    }
};

}  // namespace detail

// ---------------------------------------------------------------------------------------------
template <class T>
TypeInfo& Registry::Register(std::string name) {
    bool created = false;
    TypeInfo& info = Slot(std::type_index(typeid(T)), &created);
    Name(info, std::move(name));
    info._cpp = std::type_index(typeid(T));
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>) {
        info._create = [] { return std::unique_ptr<Component>(new T()); };
    }
    if (created) {
        if constexpr (detail::HasReflect<T>) {
            TypeBuilder<T> builder(info);
            T::Reflect(builder);
        }
    }
    return info;
}

template <class T>
const TypeInfo& Registry::Of() {
    static const TypeInfo* cached = nullptr;
    if (!cached) {
        bool created = false;
        TypeInfo& info = Slot(std::type_index(typeid(T)), &created);
        if (created) {
            info._cpp = std::type_index(typeid(T));
            info._name = typeid(T).name();
            if constexpr (detail::HasReflect<T>) {
                TypeBuilder<T> builder(info);
                T::Reflect(builder);
            }
        }
        cached = &info;
    }
    return *cached;
}

template <class E>
const EnumInfo& Registry::Enum(std::string name, std::vector<std::pair<std::string, E>> values) {
    EnumInfo& info = EnumSlot(std::type_index(typeid(E)));
    info.name = std::move(name);
    info.values.clear();
    for (auto& [n, v] : values) info.values.emplace_back(std::move(n), static_cast<int>(v));
    return info;
}

template <class E>
const EnumInfo* Registry::EnumOf() {
    return &EnumSlot(std::type_index(typeid(E)));
}

}  // namespace Engine
