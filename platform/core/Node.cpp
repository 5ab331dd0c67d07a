/*
 * Keeps a tree of nodes in which each parent owns its children, and works out world placement from
 * local values on demand. Setters store local values and mark the subtree dirty; the next read of
 * the rotation or matrix climbs to the nearest clean ancestor and caches results on the way back.
 * Moving a node means detaching it, linking it elsewhere, restamping its subtree and then
 * refreshing activity. Inside a world, tag, activity and component changes are also passed to that
 * world; a detached tree just updates its own state.
 */
#include "platform/core/Node.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Engine {

Node::Node(std::string name) : _name(std::move(name)) {}

// Members are destroyed in reverse order of declaration, which would take the components before
// the children, hence the explicit clears.
Node::~Node() {
    // Children first, then own components, so nothing outlives what it hangs on.
    _children.clear();
    _components.clear();
}

void Node::SetTag(std::string tag) {
    if (tag == _tag) return;
    std::string old = std::move(_tag);
    // The new tag is stored before the world is told, so the callee sees it on the node and gets
    // the previous one as an argument.
    _tag = std::move(tag);
    if (_world) _world->TagChanged(*this, old);
}

std::string Node::Path() const {
    if (!_parent) return _name;
    return _parent->Path() + "/" + _name;
}

void Node::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActive(_parent ? _parent->_activeInHierarchy : true);
}

void Node::RefreshActive(bool parentActive) {
    // Flags of the whole subtree first, then the hooks, so a woken component sees its
    // children's new state.
    std::vector<Node*> changed;
    CollectActiveChanges(parentActive, changed);
    // In a detached tree the flags are now right and no hooks run.
    if (!_world) return;
    for (Node* n : changed) {
        // The loop goes by index and reads the size each time because a hook may add components to
        // this node, which would invalidate iterators. The active flag is also read afresh for
        // each component, as a hook may have switched the node again.
        for (std::size_t i = 0; i < n->_components.size(); ++i) {
            if (n->_removing) break;
            Component& c = *n->_components[i];
            if (n->_activeInHierarchy) {
                _world->WakeIfReady(c);
            } else {
                _world->NodeDeactivated(c);
            }
        }
    }
}

// Appends the nodes whose effective state flips, parents before children. A child switched off by
// itself stays off when its parent turns on (true && false), so neither it nor its descendants are
// listed.
void Node::CollectActiveChanges(bool parentActive, std::vector<Node*>& changed) {
    const bool now = parentActive && _activeSelf;
    if (now != _activeInHierarchy) {
        _activeInHierarchy = now;
        changed.push_back(this);
    }
    for (auto& child : _children) child->CollectActiveChanges(_activeInHierarchy, changed);
}

// Takes ownership in every case: a rejected tree is destroyed when the parameter goes out of
// scope.
Node* Node::AddChild(std::unique_ptr<Node> child) {
    if (!child || child->_parent || child->_world) {
        Log::Error("Node: AddChild takes a detached root");
        return nullptr;
    }
    if (_world) return _world->Attach(std::move(child), this);
    Node* raw = child.get();
    raw->_parent = this;
    raw->MarkPlacementChanged();
    raw->MarkHierarchyChanged();
    _children.push_back(std::move(child));
    raw->RefreshActive(_activeInHierarchy);
    return raw;
}

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return _children[static_cast<std::size_t>(index)].get();
}

std::vector<Node*> Node::Children() const {
    std::vector<Node*> out;
    out.reserve(_children.size());
    for (const auto& c : _children) out.push_back(c.get());
    return out;
}

// Walks one name per step: "Arm/Hand" looks for "Arm", then for "Hand" below it. The first child
// with a matching name is taken without backtracking, so a "Hand" under a second "Arm" is not
// found. An empty path gives nullptr, not this node.
Node* Node::FindChild(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        const auto slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& c : current->_children)
            if (c->_name == head) {
                next = c.get();
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(current == this ? nullptr : current);
}

// A node counts as its own child here, which is how SetParent also refuses to put a node under
// itself.
bool Node::IsChildOf(const Node& ancestor) const {
    for (const Node* n = this; n; n = n->_parent)
        if (n == &ancestor) return true;
    return false;
}

Node* Node::Root() {
    Node* n = this;
    while (n->_parent) n = n->_parent;
    return n;
}

// Needs a parent or a world, and the node must be in that list, since the search result is used
// unchecked. The returned pointer is the sole owner, so dropping it destroys the subtree.
std::unique_ptr<Node> Node::DetachFromParent() {
    auto& siblings = _parent ? _parent->_children : _world->_roots;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    _parent = nullptr;
    MarkPlacementChanged();
    MarkHierarchyChanged();
    return self;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Node: cannot parent '" + Path() + "' under its own descendant");
        return;
    }
    // A detached root is refused because no list here owns it, and a detached child cannot become
    // a root because there is no world to hold it.
    if ((!_world && (!_parent || !parent)) || (parent && parent->_world != _world)) {
        Log::Error("Node: '" + Path() + "' can only be re-parented within its own world");
        return;
    }
    // World values must be read before detaching, which clears _parent and would make them equal
    // the local ones.
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Vector3 scale = LossyScale();
    std::unique_ptr<Node> self = DetachFromParent();
    if (parent) {
        _parent = parent;
        parent->_children.push_back(std::move(self));
    } else {
        _world->_roots.push_back(std::move(self));
    }
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        const Vector3 parentScale = _parent ? _parent->LossyScale() : Vector3::One();
        // World scale 2 under a parent scale of 4 gives local 0.5. On an axis where the parent's
        // scale is 0 no local value can restore the world scale, so the world value is stored as
        // it is.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        _localScale = {safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                       safeDiv(scale.z, parentScale.z)};
    }
    MarkPlacementChanged();
    MarkHierarchyChanged();
    // Comes last so that components woken here find the new parent and final placement.
    RefreshActive(_parent ? _parent->_activeInHierarchy : true);
}

Vector3 Node::Position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }

void Node::SetPosition(Vector3 position) {
    _localPosition = _parent ? _parent->InverseTransformPoint(position) : position;
    MarkPlacementChanged();
}

Quaternion Node::Rotation() const {
    if (_rotationDirty) {
        // The recursive call cleans the ancestors' rotations first, which MarkPlacementChanged
        // relies on to stop early.
        _worldRotation = _parent ? _parent->Rotation() * _localRotation : _localRotation;
        _rotationDirty = false;
    }
    return _worldRotation;
}

void Node::SetRotation(Quaternion rotation) {
    // Solves world = parent * local for local: a parent yaw of 90 and a wanted yaw of 120 leave a
    // local yaw of 30.
    _localRotation = (_parent ? _parent->Rotation().Inverse() * rotation : rotation).Normalized();
    MarkPlacementChanged();
}

Vector3 Node::LossyScale() const {
    if (!_parent) return _localScale;
    return Vector3::Scale(_parent->LossyScale(), _localScale);
}

void Node::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    const Vector3 direction = worldPoint - Position();
    // Within about 1e-6 units of the point there is no usable direction, so the rotation is kept.
    if (direction.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Node::Translate(Vector3 translation, Space relativeTo) {
    // Self turns the offset by the node's rotation but does not scale it, so the distance is in
    // world units either way.
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Node::Rotate(Vector3 euler, Space relativeTo) {
    const Quaternion delta = Quaternion::Euler(euler);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the node's own axes; the world case multiplies on
        // the left. Normalizing keeps repeated small turns from drifting off unit length.
        _localRotation = (_localRotation * delta).Normalized();
        MarkPlacementChanged();
    } else {
        SetRotation(delta * Rotation());
    }
}

void Node::Rotate(Vector3 axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self) {
        _localRotation = (_localRotation * Quaternion::AngleAxis(degrees, axis)).Normalized();
        MarkPlacementChanged();
    } else {
        SetRotation(Quaternion::AngleAxis(degrees, axis) * Rotation());
    }
}

void Node::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    const Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // The offset from the point is turned first, then the orientation by the same amount. With the
    // point at the origin, 90 degrees about +y takes (0, 0, 1) to (1, 0, 0).
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

Matrix4x4 Node::LocalToWorldMatrix() const {
    if (_matrixDirty) {
        const Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
        _worldMatrix = _parent ? _parent->LocalToWorldMatrix() * local : local;
        _matrixDirty = false;
    }
    return _worldMatrix;
}

void Node::MarkPlacementChanged() {
    // Reading either cached value cleans it on the ancestors too, so a node with both dirty has
    // a dirty subtree and the walk can stop; a node with one clean is reached and stamped.
    if (_matrixDirty && _rotationDirty) return;
    _matrixDirty = true;
    _rotationDirty = true;
    ++_placementStamp;
    for (auto& child : _children) child->MarkPlacementChanged();
}

void Node::MarkHierarchyChanged() {
    // One counter serves all nodes, so every stamp handed out is new. There is no dirty flag to
    // stop at, so the walk covers the whole subtree.
    static std::uint64_t counter = 0;
    _hierarchyStamp = ++counter;
    for (auto& child : _children) child->MarkHierarchyChanged();
}

Component* Node::AddComponent(const TypeInfo& type) {
    auto component = type.Create();
    if (!component) return nullptr;
    Component* raw = component.get();
    Attach(std::move(component), &type);
    return raw;
}

void Node::Attach(std::unique_ptr<Component> component, const TypeInfo* type) {
    Component& c = *component;
    c._node = this;
    c._type = type;
    // Owner and type are set and the component is stored before the world hears of it, so a wake
    // hook can already find it through its node. The reference survives the move because only the
    // pointer moves.
    _components.push_back(std::move(component));
    if (_world) {
        _world->Register(c);
        _world->WakeIfReady(c);
    }
}

}  // namespace Engine
