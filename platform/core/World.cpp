/*
 * Drives one engine instance: it owns the node trees, keeps their components in one flat array and
 * takes them from Awake to OnDestroy. Trees enter in two passes, joining the indexes first and
 * waking second. Step advances the clock, then runs starts, fixed ticks, timed calls, updates,
 * tasks, late updates and removals in that order, with service hooks in between. Hooks may ask for
 * more work at nearly any point, so calls, tasks and removals wait in lists stamped with a due
 * time. Removed components leave null slots, which Compact closes late in Step, so index loops
 * over the array survive removals.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cassert>

#include "platform/core/FrameProfiler.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/scenes/SceneManager.h"

namespace Engine {
namespace {
World* g_current = nullptr;

// An empty filter matches every name, which is how StopTasks(c, {}) reaches all tasks of a
// component.
bool SameName(std::string_view filter, const std::string& name) { return filter.empty() || filter == name; }

// Delays arrive as floats (0.3f is 0.3000000119), the clock is a double: a call, wait or removal
// counts as due this close before its time, far less than any frame and more than any float
// rounding of a delay a game uses.
constexpr double kDueSlack = 1e-5;
}  // namespace

World::World() : _scenes(std::make_unique<SceneManager>(*this)) {
    // The world that was current before is remembered, so worlds can nest and the destructor can
    // hand the role back.
    _previousCurrent = g_current;
    g_current = this;
}

// Teardown order matters: tasks and timed calls go first, then nodes, then the services, because
// RemoveNow still calls NodeRemoved on each service. The root loop tests for empty again each
// time, so a root created by a teardown hook is removed too.
World::~World() {
    // Components may still reach the world (and Time) while they are torn down.
    World* saved = g_current;
    g_current = this;
    _tasks.clear();
    _timedCalls.clear();
    // Every node leaves with its hooks (OnDisable, OnDestroy), while the services still exist.
    while (!_roots.empty()) RemoveNow(*_roots.back());
    _services.clear();
    _scenes.reset();
    // If this world was current when destruction began, its predecessor takes over again;
    // otherwise the world that was current stays so.
    g_current = saved == this ? _previousCurrent : saved;
}

World& World::Current() {
    assert(g_current && "no world is current");
    return *g_current;
}
World* World::CurrentOrNull() { return g_current; }
void World::MakeCurrent() { g_current = this; }

// ---------------------------------------------------------------------------------------------
// Nodes

Node* World::CreateNode(std::string name, Node* parent) {
    return Attach(std::make_unique<Node>(std::move(name)), parent);
}

// The world takes ownership of the tree. The raw pointer is read before the moves because the
// unique_ptr is empty afterwards.
Node* World::Attach(std::unique_ptr<Node> detached, Node* parent) {
    Node* node = detached.get();
    node->_parent = parent;
    node->MarkPlacementChanged();
    node->MarkHierarchyChanged();
    if (parent) {
        parent->_children.push_back(std::move(detached));
    } else {
        _roots.push_back(std::move(detached));
    }
    // Join first, then wake: components that look each other up in Awake find the whole tree.
    AttachTree(*node, parent ? parent->_activeInHierarchy : true);
    WakeTree(*node);
    return node;
}

void World::AttachAll(std::vector<std::unique_ptr<Node>> roots) {
    // A scene joins whole before anything in it wakes, so an Awake finds nodes of later roots.
    std::vector<Node*> joined;
    for (auto& root : roots) {
        // Null entries are skipped, so they reach neither the root list nor the wake pass.
        if (!root) continue;
        joined.push_back(root.get());
        _roots.push_back(std::move(root));
        AttachTree(*joined.back(), true);
    }
    for (Node* root : joined) WakeTree(*root);
}

// Joins a subtree to the indexes without running any component hook. A node's components register
// before those of its children, and that order becomes the order of ticks and look-ups.
void World::AttachTree(Node& node, bool parentActive) {
    node._world = this;
    // Set before the recursion, since children inherit it: an active child under an inactive
    // parent ends up inactive in the hierarchy.
    node._activeInHierarchy = parentActive && node._activeSelf;
    // Untagged nodes are not indexed, so a look-up for "Untagged" finds nothing.
    if (node._tag != "Untagged") _tagIndex[node._tag].push_back(&node);
    for (auto& c : node._components) Register(*c);
    for (auto& child : node._children) AttachTree(*child, node._activeInHierarchy);
}

void World::WakeTree(Node& node) {
    // Index loops: an Awake may add components or children, or switch nodes on and off.
    if (node._removing || !node._activeInHierarchy) return;
    for (std::size_t i = 0; i < node._components.size(); ++i) WakeIfReady(*node._components[i]);
    for (std::size_t i = 0; i < node._children.size(); ++i) WakeTree(*node._children[i]);
}

void World::Register(Component& component) {
    // A slot of 0 or more means already registered; a repeated call must not list the component
    // twice.
    if (component._slot >= 0) return;
    if (!component._type) component._type = &Registry::Of<Component>();
    component._slot = static_cast<std::int64_t>(_components.size());
    component._joinedFrame = _clock.frameCount;
    _components.push_back(&component);
    // Only types that were looked up before have a list to extend. Appending here, right after the
    // append to _components, keeps both in the same order.
    for (auto& [type, list] : _typeIndex)
        if (void* cast = list.cast(component)) list.items.push_back({&component, cast});
}

// The first look-up of a type scans all components once; later ones return the stored list, which
// Register and Unregister keep up to date. The cast pointer is stored beside the component
// because, with multiple inheritance, the two addresses can differ.
const World::TypedList& World::ListOf(std::type_index type, CastFn cast) const {
    auto it = _typeIndex.find(type);
    if (it != _typeIndex.end()) return it->second;
    TypedList& list = _typeIndex[type];
    list.cast = cast;
    for (Component* c : _components)
        if (c)
            if (void* as = cast(*c)) list.items.push_back({c, as});
    return list;
}

// Runs Awake at most once, then enables the component if it is switched on. Safe to call again, as
// _awoken and _live record what has already happened.
void World::WakeIfReady(Component& c) {
    if (c._removing || !c._node->ActiveInHierarchy()) return;
    if (!c._awoken) {
        // Set before the call, so an Awake that switches its own node off and on does not run a
        // second time.
        c._awoken = true;
        c.Awake();
        // Awake may have deactivated the node or started its removal, in which case OnEnable must
        // not follow.
        if (c._removing || !c._node->ActiveInHierarchy()) return;
    }
    if (c._enabled && !c._live) ComponentEnabled(c);
}

// _live pairs OnEnable with OnDisable: it is set before the hook here and cleared before OnDisable
// elsewhere, so nested switching does not repeat a hook. Start is only queued, and a component
// already queued or started is not queued again.
void World::ComponentEnabled(Component& c) {
    c._live = true;
    c.OnEnable();
    if (!c._started && !c._startQueued) {
        c._startQueued = true;
        _startQueue.emplace_back(&c);
    }
}

void World::NodeDeactivated(Component& c) {
    // A component that has not woken has had no OnEnable to balance.
    if (!c._awoken) return;
    // Deactivating a node stops its components' tasks; disabling a component alone does not.
    StopTasks(c, {});
    if (c._live) {
        c._live = false;
        c.OnDisable();
    }
}

// The node already carries its new tag, so the old one is passed in to find the list it must
// leave. It joins the end of the new list, behind nodes tagged earlier.
void World::TagChanged(Node& node, const std::string& oldTag) {
    if (oldTag != "Untagged") {
        auto it = _tagIndex.find(oldTag);
        if (it != _tagIndex.end()) std::erase(it->second, &node);
    }
    if (node._tag != "Untagged") _tagIndex[node._tag].push_back(&node);
}

Node* World::FindWithTag(std::string_view tag) const {
    auto it = _tagIndex.find(std::string(tag));
    if (it == _tagIndex.end()) return nullptr;
    // The list holds inactive nodes as well, so activity is tested at look-up time and the index
    // needs no update when nodes are switched.
    for (Node* n : it->second)
        if (n->_activeInHierarchy && !n->_removing) return n;
    return nullptr;
}

std::vector<Node*> World::FindNodesWithTag(std::string_view tag) const {
    std::vector<Node*> out;
    auto it = _tagIndex.find(std::string(tag));
    if (it == _tagIndex.end()) return out;
    for (Node* n : it->second)
        if (n->_activeInHierarchy && !n->_removing) out.push_back(n);
    return out;
}

// With a slash, the first part must name a root and the rest is resolved below it:
// "Canvas/PausePanel" looks for "PausePanel" under a root "Canvas". Roots that share the name are
// tried in turn.
Node* World::FindNode(std::string_view nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view head = nameOrPath.substr(0, slash);
        for (const auto& root : _roots)
            if (root->_name == head)
                if (Node* n = root->FindChild(nameOrPath.substr(slash + 1)); n && n->_activeInHierarchy)
                    return n;
        return nullptr;
    }
    // Breadth-first by name among active nodes.
    std::vector<Node*> level;
    for (const auto& r : _roots) level.push_back(r.get());
    while (!level.empty()) {
        std::vector<Node*> next;
        for (Node* n : level) {
            // Skipping a node also skips its subtree, as nothing below an inactive node is active.
            // Going level by level lets the shallowest match win.
            if (!n->_activeInHierarchy || n->_removing) continue;
            if (n->_name == nameOrPath) return n;
            for (const auto& c : n->_children) next.push_back(c.get());
        }
        level = std::move(next);
    }
    return nullptr;
}

// Only queues the removal, so the node keeps ticking and can be found until ProcessRemovals takes
// it. At time 2.0 a delay of 0.5 is due at 2.5; a negative delay counts as 0. Repeated requests
// are allowed, and the earliest due one takes effect.
void World::Destroy(Node* node, float delay) {
    if (!node || node->_removing) return;
    _removals.push_back({Ref<Node>(node), {}, _clock.time + std::max(0.0f, delay)});
}

void World::Destroy(Component* component, float delay) {
    if (!component || component->_removing) return;
    _removals.push_back({{}, Ref<Component>(component), _clock.time + std::max(0.0f, delay)});
}

void World::DestroyImmediate(Node* node) {
    if (node && !node->_removing) RemoveNow(*node);
}

// The mark goes on the root even when a child is passed, because ClearScene looks at roots alone.
void World::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    Node* root = node->Root();
    root->_survivor = true;
}

void World::ClearScene() {
    // Collected first, since removing a root changes _roots during the walk.
    std::vector<Node*> doomed;
    for (auto& root : _roots)
        if (!root->_survivor) doomed.push_back(root.get());
    for (Node* n : doomed) RemoveNow(*n);
    // Drops queued removals whose target is gone; those aimed at surviving nodes stay queued.
    _removals.erase(std::remove_if(_removals.begin(), _removals.end(),
                                   [](const PendingRemoval& r) { return !r.node && !r.component; }),
                    _removals.end());
}

std::size_t World::ComponentCount() const {
    return static_cast<std::size_t>(std::count_if(_components.begin(), _components.end(),
                                                  [](const Component* c) { return c && !c->_removing; }));
}

// Tears a subtree down in stages: disable everywhere, OnDestroy everywhere, unregister, then free.
// Nothing in the subtree is freed before the last stage, so an OnDestroy can still reach its
// siblings and children.
void World::RemoveNow(Node& node) {
    // Mark the whole subtree first so nothing in it is found while it is torn down.
    std::vector<Node*> subtree{&node};
    // The vector grows while it is walked, so this goes by index; parents land before their
    // children.
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        subtree[i]->_removing = true;
        for (auto& c : subtree[i]->_children) subtree.push_back(c.get());
    }
    for (Node* n : subtree) {
        for (auto& c : n->_components) {
            // Cleared before the hook, so OnDisable is not repeated if the hook itself switches
            // things off.
            if (c->_live) {
                c->_live = false;
                c->OnDisable();
            }
            c->_removing = true;
        }
    }
    // OnDestroy pairs with Awake: a component whose node was never active gets neither.
    for (Node* n : subtree)
        for (auto& c : n->_components)
            if (c->_awoken) c->OnDestroy();
    for (Node* n : subtree) {
        // Services hear of the node while its components are still registered and intact, so they
        // can match their handles to it.
        for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->NodeRemoved(*n);
        for (auto& c : n->_components) Unregister(*c);
        if (n->_tag != "Untagged") {
            auto it = _tagIndex.find(n->_tag);
            if (it != _tagIndex.end()) std::erase(it->second, n);
        }
    }
    // Ownership comes back from the parent or root list, and the reset then frees the whole
    // subtree.
    std::unique_ptr<Node> owned = node.DetachFromParent();
    owned.reset();
}

// Same order as RemoveNow for a single component, leaving its node in place. The final erase
// destroys the component, so the reference must not be used after it.
void World::RemoveComponentNow(Component& component) {
    if (component._live) {
        component._live = false;
        component.OnDisable();
    }
    component._removing = true;
    if (component._awoken) component.OnDestroy();
    Unregister(component);
    auto& list = component._node->_components;
    std::erase_if(list, [&](const auto& p) { return p.get() == &component; });
}

// Cuts a component off from the array, type lists, timed calls and tasks. It has to run before the
// object is destroyed, because the type lists ask for a dynamic cast of it.
void World::Unregister(Component& c) {
    if (c._slot >= 0) {
        // Emptied rather than erased: shifting the array here would make a running Dispatch skip
        // components.
        _components[static_cast<std::size_t>(c._slot)] = nullptr;
        c._slot = -1;
        _needsCompaction = true;
        for (auto& [type, list] : _typeIndex)
            if (list.cast(c))
                std::erase_if(list.items, [&](const TypedEntry& e) { return e.component == &c; });
    }
    std::erase_if(_timedCalls, [&](const TimedCall& t) { return t.owner == &c; });
    StopTasks(c, {});
}

// Closes the gaps in order and renumbers: {A, null, C} becomes {A, C}, with C moving from slot 2
// to slot 1. It must not run inside a Dispatch pass, which relies on fixed positions and the count
// it took.
void World::Compact() {
    if (!_needsCompaction) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < _components.size(); ++r) {
        if (Component* c = _components[r]) {
            c->_slot = static_cast<std::int64_t>(w);
            _components[w++] = c;
        }
    }
    _components.resize(w);
    _needsCompaction = false;
}

// ---------------------------------------------------------------------------------------------
// Timed calls and tasks

void World::Invoke(Component& component, std::string_view method, float delay) {
    _timedCalls.push_back({Ref<Component>(&component), &component, std::string(method),
                           _clock.time + std::max(0.0f, delay), _timedCallSequence++, _clock.frameCount});
}

void World::CancelInvoke(const Component& component, std::string_view method) {
    std::erase_if(_timedCalls,
                  [&](const TimedCall& t) { return t.owner == &component && SameName(method, t.method); });
}

bool World::IsInvoking(const Component& component, std::string_view method) const {
    return std::any_of(_timedCalls.begin(), _timedCalls.end(), [&](const TimedCall& t) {
        return t.owner == &component && SameName(method, t.method);
    });
}

// Runs the first leg at once, inside this call, and lists the task for later frames only if it is
// still unfinished.
void World::StartTask(Component& component, std::string name, Task task) {
    auto owned = std::make_unique<Task>(std::move(task));
    // Listed before its first leg runs, so it can be stopped by name from inside that leg.
    _tasks.push_back(
        {Ref<Component>(&component), &component, std::move(name), nullptr, 0.0, _clock.frameCount});
    const std::size_t index = _tasks.size() - 1;
    // The task lives on the heap, so this pointer stays good when _tasks reallocates.
    Task* raw = owned.get();
    _tasks[index].task = std::move(owned);
    _tasks[index].running = true;
    raw->Resume();
    RunningTask& entry = _tasks[index];
    entry.running = false;
    // The leg may have stopped its own task, run to its end or removed its component; in each case
    // the entry is dropped.
    if (entry.stopRequested || raw->Done() || component._removing) {
        entry.task.reset();
        // During RunTasks the emptied entry stays in place, as erasing it would shift the indexes
        // of that loop.
        if (!_inTaskPass) std::erase_if(_tasks, [](const RunningTask& t) { return !t.task; });
        return;
    }
    entry.resumeAt = _clock.time + raw->WaitSeconds();
}

// Tasks between legs are destroyed here; a task in the middle of a leg is flagged, and whoever
// resumed it destroys it once the leg returns.
void World::StopTasks(const Component& component, std::string_view name) {
    bool removed = false;
    for (auto& t : _tasks) {
        if (!t.task || t.owner != &component || !SameName(name, t.name)) continue;
        if (t.running) {
            t.stopRequested = true;  // a coroutine is never destroyed while it runs
        } else {
            t.task.reset();
            removed = true;
        }
    }
    if (removed && !_inTaskPass) std::erase_if(_tasks, [](const RunningTask& t) { return !t.task; });
}

// A task told to stop during its own leg already counts as not running.
bool World::IsTaskRunning(const Component& component, std::string_view name) const {
    return std::any_of(_tasks.begin(), _tasks.end(), [&](const RunningTask& t) {
        return t.task && !t.stopRequested && t.owner == &component && SameName(name, t.name);
    });
}

// Due calls move to a local list before any of them runs, so methods may add or cancel calls
// without disturbing the walk.
void World::RunTimedCalls() {
    // Calls are taken in due order; a call registered in this frame waits for the next one.
    std::vector<TimedCall> due;
    for (auto it = _timedCalls.begin(); it != _timedCalls.end();) {
        if (it->frame < _clock.frameCount && it->due <= _clock.time + kDueSlack) {
            due.push_back(std::move(*it));
            it = _timedCalls.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const TimedCall& a, const TimedCall& b) {
        // Equal due times fall back to the order of registration, since std::sort alone does not
        // keep it.
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    // An earlier call in this batch may have removed the target, and Unregister cannot reach
    // entries that were already moved out.
    for (auto& call : due)
        if (Component* c = call.target.Get(); c && !c->_removing) c->Type().Call(*c, call.method);
}

void World::RunTasks() {
    // Index loop: a resumed task may start new tasks (appended; their first leg already ran and
    // their frame is this one, so they are skipped). Entries are only erased after the pass.
    _inTaskPass = true;
    for (std::size_t i = 0; i < _tasks.size(); ++i) {
        RunningTask& t = _tasks[i];
        if (!t.task || t.frame >= _clock.frameCount) continue;
        // A frame wait is ready on the next pass; other waits compare their resume time with the
        // scaled clock, so they stand still at time scale 0.
        const bool ready = t.task->Wait() == Task::WaitKind::Frame || t.resumeAt <= _clock.time + kDueSlack;
        if (!ready) continue;
        Component* owner = t.target.Get();
        if (!owner || owner->_removing) {
            t.task.reset();
            continue;
        }
        // Taken before Resume, because the reference t may dangle once the vector grows.
        Task* task = t.task.get();
        t.running = true;
        task->Resume();
        RunningTask& after = _tasks[i];  // the vector may have grown
        after.running = false;
        if (after.stopRequested || task->Done()) {
            after.task.reset();
        } else {
            after.frame = _clock.frameCount;
            // The next wait counts from this frame, not from the time it was due: a 0.1 s wait
            // that resumes at 0.12 and waits 0.1 s again is due at 0.22.
            after.resumeAt = _clock.time + task->WaitSeconds();
        }
    }
    _inTaskPass = false;
    std::erase_if(_tasks, [](const RunningTask& t) { return !t.task; });
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::RunStarts() {
    if (_startQueue.empty()) return;
    std::vector<Ref<Component>> queue;
    // Swapped out so that a Start which enables other components appends to a fresh queue, handled
    // next frame.
    queue.swap(_startQueue);
    for (auto& ref : queue) {
        Component* c = ref.Get();
        if (!c || c->_removing || c->_started) continue;
        if (c->_joinedFrame >= _clock.frameCount) {
            _startQueue.push_back(ref);  // joined during this frame: starts next frame
            continue;
        }
        // Cleared before the activity test; otherwise ComponentEnabled would take a switched-off
        // component for queued and it would never start.
        c->_startQueued = false;
        if (!c->IsActiveAndEnabled()) continue;  // queued again when enabled
        // Set before the call, so being switched off and on inside Start does not queue it again.
        c->_started = true;
        c->Start();
    }
}

template <class Fn>
void World::Dispatch(std::uint8_t hook, Fn&& call) {
    // Components that join during the pass are appended and have not started, so the count
    // taken here covers every component that may run.
    const std::size_t count = _components.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Read from the array anew for each index, as a hook may append components and move the
        // storage. Null slots are components removed since the last Compact.
        Component* c = _components[i];
        if (c && (c->_hooks & hook) && c->_started && c->_enabled && !c->_removing &&
            c->_node->_activeInHierarchy)
            call(*c);
    }
}

void World::RunFixedUpdates() {
    Dispatch(Component::HookFixedUpdate, [](Component& c) { c.FixedUpdate(); });
}
void World::RunUpdates() {
    Dispatch(Component::HookUpdate, [](Component& c) { c.Update(); });
}
void World::RunLateUpdates() {
    Dispatch(Component::HookLateUpdate, [](Component& c) { c.LateUpdate(); });
}

void World::CallAnimatorIK(Component& component, int layer) { component.OnAnimatorIK(layer); }
// A component in the middle of its teardown gets no more contact calls.
void World::CallTriggerEnter(Component& component, Collider& other) {
    if (!component._removing) component.OnTriggerEnter(other);
}
void World::CallTriggerExit(Component& component, Collider& other) {
    if (!component._removing) component.OnTriggerExit(other);
}

// Due entries are moved out first, because teardown hooks may call Destroy; such requests wait for
// the next frame's pass. The checks below absorb duplicates and components that already went with
// their node.
void World::ProcessRemovals() {
    if (_removals.empty()) return;
    std::vector<PendingRemoval> due;
    for (auto it = _removals.begin(); it != _removals.end();) {
        if (it->due <= _clock.time + kDueSlack) {
            due.push_back(std::move(*it));
            it = _removals.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& r : due) {
        if (Node* n = r.node.Get(); n && !n->_removing) RemoveNow(*n);
        if (Component* c = r.component.Get(); c && !c->_removing) RemoveComponentNow(*c);
    }
}

void World::AddService(std::unique_ptr<EngineService> service) { _services.push_back(std::move(service)); }

void World::Step(double realSeconds) {
    // Hooks that look up the current world must reach the one being stepped.
    MakeCurrent();
    Clock& k = _clock;
    // Raised before anything runs, since starts, timed calls and tasks compare their stamps with
    // it to tell this frame from earlier ones.
    ++k.frameCount;
    k.unscaledDeltaTime = static_cast<float>(realSeconds);
    k.unscaledTime += realSeconds;
    // The cap applies after scaling: 0.5 s at time scale 2 with a maximum of 0.1 gives 0.1. The
    // unscaled values keep the full 0.5.
    k.deltaTime = std::min(static_cast<float>(realSeconds) * k.timeScale, k.maximumDeltaTime);
    k.time += k.deltaTime;

    {
        PhaseTimer timer(FramePhase::BeginFrame);
        // Service loops go by index because a hook may add a service and reallocate the vector.
        for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->BeginFrame();
    }
    // Comes before the fixed ticks, so a component's Start precedes its first FixedUpdate.
    RunStarts();

    // Physics ticks catch up with the scaled clock at the fixed step (none at time scale 0).
    const double frameTime = k.time;
    const float frameDelta = k.deltaTime;
    PhaseTimer physicsTimer(FramePhase::Physics);
    // With a step of 0.02 and a frame time of 0.05, ticks run at 0.02 and 0.04 and the remaining
    // 0.01 carries over. The small allowance keeps rounding from pushing a tick into the next
    // frame.
    while (k.fixedTime + k.fixedDeltaTime <= frameTime + 1e-7) {
        k.fixedTime += k.fixedDeltaTime;
        k.inFixedStep = true;
        // During a tick the clock shows the tick's own time and step, so code that reads time or
        // deltaTime works unchanged in FixedUpdate. The frame's values are put back after the
        // loop.
        k.time = k.fixedTime;
        k.deltaTime = k.fixedDeltaTime;
        RunFixedUpdates();
        for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->PhysicsStep(k.fixedDeltaTime);
        // A separate loop, so every service has stepped before the first one hands out its
        // results.
        for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->AfterPhysicsStep();
        k.inFixedStep = false;
    }
    physicsTimer.Stop();
    k.time = frameTime;
    k.deltaTime = frameDelta;

    // Timed calls due by the frame's time come before its frame ticks, so a gun re-armed at 0.14 s
    // fires in the first frame that reaches 0.14 s; tasks resume after the ticks.
    PhaseTimer ticksTimer(FramePhase::FrameTicks);
    RunTimedCalls();
    RunUpdates();
    RunTasks();
    ticksTimer.Stop();
    // Services time their own Animate work (animation, navigation).
    for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->Animate(k.deltaTime);
    PhaseTimer lateTimer(FramePhase::LateTicks);
    RunLateUpdates();
    // Removals come after the late ticks and before Render, so removed nodes are not drawn.
    // Compact follows the scene work to close the gaps left by both.
    ProcessRemovals();
    _scenes->ProcessPending();
    Compact();
    lateTimer.Stop();
    for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->Render();
    for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->Audio();
    for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->EndFrame();
}

}  // namespace Engine
