#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace Engine {

class Node;
class World;
class TypeInfo;
class Collider;

/// Base of every behaviour attached to a node. Hooks default to doing nothing; the engine calls
/// them in the order written in docs/engine.md, and within one phase in the scene's order
/// (the order in which components joined the world).
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    Node& GetNode() const { return *_node; }
    Node* NodePtr() const { return _node; }
    /// The registered type (name, designer fields, named methods).
    const TypeInfo& Type() const;
    const std::string& TypeName() const;

    bool Enabled() const { return _enabled; }
    /// Enabling runs OnEnable (and later Start) when the node is active; disabling runs OnDisable.
    void SetEnabled(bool enabled);
    /// Enabled and its node active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // ---- timed calls by method name (methods registered on the type) ----
    /// Calls the named method once after `delay` seconds of scaled time; 0 means next frame.
    /// Runs even while the component is disabled or its node inactive; dropped on removal.
    void Invoke(std::string_view method, float delay);
    /// Cancels every pending call of that name on this component.
    void CancelInvoke(std::string_view method);
    /// Cancels every pending call on this component.
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;
    /// Calls a registered method now; false (and one error line) when the type has no such method.
    bool SendMessage(std::string_view method);
    /// True when the type registered a method of that name.
    bool HasMethod(std::string_view method) const;

    // ---- sequenced tasks ----
    /// Starts a task under a name; it runs at once up to its first wait.
    void StartTask(std::string name, Task task);
    /// Stops every running task of that name on this component.
    void StopTask(std::string_view name);
    void StopAllTasks();
    bool IsTaskRunning(std::string_view name) const;

protected:
    /// When created: as soon as the component exists in an active node (or when its node
    /// first becomes active). Runs once.
    virtual void Awake() {}
    /// Each time the component becomes enabled in an active node.
    virtual void OnEnable() {}
    /// Each time it stops being enabled in an active node (also before removal).
    virtual void OnDisable() {}
    /// Once, in the first frame in which it is enabled and its node active, before its first
    /// tick of any kind. A component created during a frame starts in the next frame.
    virtual void Start() {}
    /// Frame tick. The default clears its bit so the engine stops calling it.
    virtual void Update() { _hooks &= ~HookUpdate; }
    /// Late frame tick, after animation.
    virtual void LateUpdate() { _hooks &= ~HookLateUpdate; }
    /// Physics tick, at the fixed step, before the physics world steps.
    virtual void FixedUpdate() { _hooks &= ~HookFixedUpdate; }
    /// The animation system's IK pass for this node's animator layer.
    virtual void OnAnimatorIK(int layer) { (void)layer; }
    /// A trigger collider started or stopped touching one of this node's colliders. Dispatched
    /// after the physics step, never inside it.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    /// Designer-edit check: runs after content set the designer values.
    virtual void OnValidate() {}
    /// Just before the component is removed.
    virtual void OnDestroy() {}

private:
    friend class World;
    friend class Node;
    friend void RunDesignerCheck(Component& component);

    enum : std::uint8_t { HookUpdate = 1, HookLateUpdate = 2, HookFixedUpdate = 4 };

    Node* _node = nullptr;
    const TypeInfo* _type = nullptr;
    std::int64_t _slot = -1;         // index in the world's dispatch list, -1 when not in a world
    std::int64_t _joinedFrame = -1;  // frame in which it joined the world
    bool _enabled = true;
    bool _awoken = false;
    bool _live = false;  // OnEnable was sent and OnDisable not since
    bool _started = false;
    bool _startQueued = false;
    bool _removing = false;
    std::uint8_t _hooks = HookUpdate | HookLateUpdate | HookFixedUpdate;
};

/// Runs a component's designer-edit check (the content loader calls it after setting fields).
void RunDesignerCheck(Component& component);

}  // namespace Engine
