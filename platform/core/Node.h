#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Object.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"

namespace Engine {

class World;
class TypeInfo;

enum class Space { Self, World };

/// A scene node: name, tag, layer, active flag, placement in a hierarchy, and the components
/// attached to it. Nodes belong to a World once attached; detached trees (being loaded or
/// built from a template) have no lifecycle until they join it.
class Node final : public Object {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    // ---- identity ----
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    /// "Untagged" unless set.
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    /// Path from the root: "Root/Child/Grandchild".
    std::string Path() const;

    // ---- activity ----
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    /// Activating wakes components that never woke and enables them; deactivating disables
    /// them and stops their tasks.
    void SetActive(bool active);

    // ---- hierarchy ----
    Node* Parent() const { return _parent; }
    /// Moves the node under `parent` (nullptr: to the root). With worldPositionStays the world
    /// placement is kept, else the local values are.
    void SetParent(Node* parent, bool worldPositionStays = true);
    /// Appends a detached tree as the last child of this node. For building detached trees (the
    /// content loader, code that assembles a template); in a world use World::Attach.
    Node* AddChild(std::unique_ptr<Node> child);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Node* GetChild(int index) const;
    std::vector<Node*> Children() const;
    /// A descendant by relative path ("Arm/Hand"), active or not; nullptr when absent.
    Node* FindChild(std::string_view path) const;
    bool IsChildOf(const Node& ancestor) const;
    Node* Root();
    World* GetWorld() const { return _world; }
    /// Kept when the world loads another scene.
    bool SurvivesSceneChange() const { return _survivor; }

    // ---- placement ----
    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p) {
        _localPosition = p;
        MarkPlacementChanged();
    }
    Quaternion Rotation() const;
    void SetRotation(Quaternion rotation);
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion r) {
        _localRotation = r.Normalized();
        MarkPlacementChanged();
    }
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 euler) { SetRotation(Quaternion::Euler(euler)); }
    Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 euler) {
        _localRotation = Quaternion::Euler(euler);
        MarkPlacementChanged();
    }
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s) {
        _localScale = s;
        MarkPlacementChanged();
    }
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    /// Turns the node so its forward points at the world point (world up unless told otherwise).
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::Up());
    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    /// Rotates by Euler angles (degrees), in local or world axes.
    void Rotate(Vector3 euler, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);

    /// Kept from the last call until this node's or an ancestor's placement or parent changes.
    Matrix4x4 LocalToWorldMatrix() const;
    /// A count that moves on whenever the world placement may have changed (the node's or an
    /// ancestor's position, rotation or scale, or a new parent). Two equal readings mean the world
    /// placement is bit for bit what it was at the first, so a copy of it taken then still holds.
    /// A count that moves on whenever this node or an ancestor gets another parent.
    std::uint64_t HierarchyStamp() const { return _hierarchyStamp; }
    std::uint32_t PlacementStamp() const {
        Rotation();  // a clean node is reached by every later change (see MarkPlacementChanged)
        return _placementStamp;
    }
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return LocalToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return WorldToLocalMatrix().MultiplyPoint3x4(p); }
    /// Direction only (rotation, no scale).
    Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Rotation().Inverse() * d; }
    Vector3 TransformVector(Vector3 v) const { return LocalToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return WorldToLocalMatrix().MultiplyVector(v); }

    // ---- components ----
    /// Creates a component on this node. In a world and an active node it wakes at once.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned), &Registry_Of<T>());
        return raw;
    }
    /// Creates a component of a registered type; nullptr when the type has no factory.
    Component* AddComponent(const TypeInfo& type);

    /// First component of type T (or implementing interface T) on this node.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (!c->_removing)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (!c->_removing)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// This node first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : _children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    /// This node first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->_parent)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

private:
    friend class World;
    friend class Component;

    template <class T>
    static const TypeInfo& Registry_Of();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (const auto& c : _components)
            if (!c->_removing)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : _children) child->CollectInChildren<T>(out, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component, const TypeInfo* type);
    void RefreshActive(bool parentActive);
    /// The local placement or the parent changed: the world placement of this node and its
    /// subtree is computed again when next asked for.
    void MarkPlacementChanged();
    /// This node got another parent: the whole subtree takes a new hierarchy stamp.
    void MarkHierarchyChanged();
    void CollectActiveChanges(bool parentActive, std::vector<Node*>& changed);
    std::unique_ptr<Node> DetachFromParent();

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _survivor = false;
    bool _removing = false;
    Node* _parent = nullptr;
    World* _world = nullptr;
    int _sceneHandle = 0;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::One();
    // World placement, cached. A clean node has clean ancestors, so a dirty node's subtree is
    // dirty too and marking can stop at the first dirty node.
    mutable Matrix4x4 _worldMatrix;
    mutable Quaternion _worldRotation;
    mutable bool _matrixDirty = true;
    mutable bool _rotationDirty = true;
    std::uint32_t _placementStamp = 0;
    std::uint64_t _hierarchyStamp = 0;
};

}  // namespace Engine

#include "platform/core/Registry.h"

template <class T>
const Engine::TypeInfo& Engine::Node::Registry_Of() {
    return Registry::Of<T>();
}
