#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Time.h"

namespace Engine {

class SceneManager;

/// A service that takes part in the frame (physics, animation, rendering, audio, input).
/// Hooks run for every service in the order services were added; the app adds them in the
/// order of the frame written in docs/engine.md.
class EngineService {
public:
    virtual ~EngineService() = default;
    /// Start of the frame: devices are polled here.
    virtual void BeginFrame() {}
    /// After the physics ticks of every component, at the fixed step.
    virtual void PhysicsStep(float fixedDeltaTime) { (void)fixedDeltaTime; }
    /// After every service stepped physics: buffered contacts are dispatched here.
    virtual void AfterPhysicsStep() {}
    /// After the due timed calls, the frame ticks and the tasks: animation, root motion, events, IK.
    virtual void Animate(float deltaTime) { (void)deltaTime; }
    /// After the late frame ticks and removals.
    virtual void Render() {}
    virtual void Audio() {}
    /// Last thing in a frame (the preference store flushes here).
    virtual void EndFrame() {}
    /// A node is about to be removed (services drop handles they keep for it).
    virtual void NodeRemoved(Node& node) { (void)node; }
};

/// The engine instance: nodes, the frame, clocks, timed calls, tasks, removals and services.
/// One world is current at a time; tests make their own.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();
    void MakeCurrent();

    // ---- nodes ----
    /// A new, active root node (or child of `parent`) in the world.
    Node* CreateNode(std::string name = "Node", Node* parent = nullptr);
    /// Brings a detached tree into the world under `parent` (keeping its local values);
    /// its components wake in tree order.
    Node* Attach(std::unique_ptr<Node> detached, Node* parent = nullptr);
    /// Brings several detached roots in at once (a scene): all join, then all wake in order.
    void AttachAll(std::vector<std::unique_ptr<Node>> roots);
    /// Removes a node at the end of this frame, or at the end of the first frame `delay`
    /// seconds of scaled time from now.
    void Destroy(Node* node, float delay = 0.0f);
    void Destroy(Component* component, float delay = 0.0f);
    /// Removes at once (tools and tests; gameplay uses Destroy).
    void DestroyImmediate(Node* node);
    /// Keeps a root node (and its subtree) across scene changes.
    void DontDestroyOnLoad(Node* node);
    /// The first active node with the tag, or nullptr.
    Node* FindWithTag(std::string_view tag) const;
    std::vector<Node*> FindNodesWithTag(std::string_view tag) const;
    /// An active node by name, or by path from a root ("Canvas/PausePanel").
    Node* FindNode(std::string_view nameOrPath) const;
    const std::vector<std::unique_ptr<Node>>& Roots() const { return _roots; }
    /// Every live component of type T (or implementing T) in the scene's order, active or not.
    /// Served from a per-type list that is built on the first look-up of T and kept as
    /// components join and leave, so a look-up never scans the world.
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        for (const TypedEntry& e : ListOf(typeid(T), &CastTo<T>).items)
            if (!e.component->_removing) out.push_back(static_cast<T*>(e.cast));
        return out;
    }
    /// The first live, active and enabled component of type T, or nullptr.
    template <class T>
    T* FindComponent() const {
        for (const TypedEntry& e : ListOf(typeid(T), &CastTo<T>).items)
            if (!e.component->_removing && e.component->IsActiveAndEnabled()) return static_cast<T*>(e.cast);
        return nullptr;
    }
    /// Removes every node that does not survive scene changes, at once.
    void ClearScene();
    std::size_t ComponentCount() const;

    // ---- the frame ----
    /// Runs one frame that took `realSeconds` of wall time.
    void Step(double realSeconds);
    Clock& GetClock() { return _clock; }
    const Clock& GetClock() const { return _clock; }
    /// Called once per frame after the frame ticks and tasks; the animation service dispatches IK
    /// and events through it. Exposed so a service can call a hook the engine owns.
    void CallAnimatorIK(Component& component, int layer);
    void CallTriggerEnter(Component& component, Collider& other);
    void CallTriggerExit(Component& component, Collider& other);

    // ---- services ----
    void AddService(std::unique_ptr<EngineService> service);
    template <class T>
    T* GetService() const {
        for (const auto& s : _services)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    /// The world's service of type T, added (default-constructed) when it has none yet.
    template <class T>
    T& EnsureService() {
        if (T* existing = GetService<T>()) return *existing;
        auto service = std::make_unique<T>();
        T& added = *service;
        AddService(std::move(service));
        return added;
    }
    SceneManager& Scenes() { return *_scenes; }

    // ---- used by Node and Component ----
    void Register(Component& component);
    void WakeIfReady(Component& component);
    void ComponentEnabled(Component& component);
    void NodeDeactivated(Component& component);
    void TagChanged(Node& node, const std::string& oldTag);
    void Invoke(Component& component, std::string_view method, float delay);
    void CancelInvoke(const Component& component, std::string_view method);
    bool IsInvoking(const Component& component, std::string_view method) const;
    void StartTask(Component& component, std::string name, Task task);
    void StopTasks(const Component& component, std::string_view name);
    bool IsTaskRunning(const Component& component, std::string_view name) const;

private:
    friend class Node;

    template <class Fn>
    void Dispatch(std::uint8_t hook, Fn&& call);

    /// A component as one looked-up type (nullptr when it is not one).
    using CastFn = void* (*)(Component&);
    template <class T>
    static void* CastTo(Component& c) {
        return dynamic_cast<T*>(&c);
    }
    struct TypedEntry {
        Component* component;
        void* cast;  // the component as the list's type
    };
    struct TypedList {
        CastFn cast = nullptr;
        std::vector<TypedEntry> items;  // in the order of _components
    };
    const TypedList& ListOf(std::type_index type, CastFn cast) const;

    struct TimedCall {
        Ref<Component> target;
        const Component* owner;
        std::string method;
        double due;
        std::uint64_t sequence;
        std::int64_t frame;
    };
    struct RunningTask {
        Ref<Component> target;
        const Component* owner;
        std::string name;
        std::unique_ptr<Task> task;
        double resumeAt;
        std::int64_t frame;
        bool running = false;
        bool stopRequested = false;
    };
    struct PendingRemoval {
        Ref<Node> node;
        Ref<Component> component;
        double due;
    };

    void AttachTree(Node& node, bool parentActive);
    void WakeTree(Node& node);
    void RunStarts();
    void RunFixedUpdates();
    void RunUpdates();
    void RunLateUpdates();
    void RunTimedCalls();
    void RunTasks();
    void ProcessRemovals();
    void RemoveNow(Node& node);
    void RemoveComponentNow(Component& component);
    void Unregister(Component& component);
    void Compact();

    Clock _clock;
    std::vector<std::unique_ptr<Node>> _roots;
    std::vector<Component*> _components;
    std::vector<Ref<Component>> _startQueue;
    std::unordered_map<std::string, std::vector<Node*>> _tagIndex;
    mutable std::unordered_map<std::type_index, TypedList> _typeIndex;
    std::vector<TimedCall> _timedCalls;
    std::vector<RunningTask> _tasks;
    std::vector<PendingRemoval> _removals;
    std::vector<std::unique_ptr<EngineService>> _services;
    std::unique_ptr<SceneManager> _scenes;
    std::uint64_t _timedCallSequence = 0;
    bool _needsCompaction = false;
    bool _inTaskPass = false;
    World* _previousCurrent = nullptr;
};

}  // namespace Engine
