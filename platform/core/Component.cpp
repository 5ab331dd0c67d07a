/*
 * Passes a component's enable changes, timed calls and tasks on to the world, which it looks up
 * through its node on each call. Without a node or a world, queries answer false and requests are
 * dropped without a log line. Named methods are found through the registered type, so a direct
 * call needs neither.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace Engine {

// A component that never joined a node has no type yet: it answers as the base.
const TypeInfo& Component::Type() const { return _type ? *_type : Registry::Of<Component>(); }
const std::string& Component::TypeName() const { return Type().Name(); }

bool Component::IsActiveAndEnabled() const { return _enabled && _node && _node->ActiveInHierarchy(); }

// The flag is kept even when no hook can run yet, as on an inactive node. Setting the same value
// again does nothing, so hooks are not repeated.
void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    World* world = _node ? _node->GetWorld() : nullptr;
    if (!world || !_node->ActiveInHierarchy()) return;
    if (enabled) {
        world->WakeIfReady(*this);
    } else if (_live) {
        // Cleared before the hook runs, so code called from OnDisable already finds the component
        // not live.
        _live = false;
        OnDisable();
    }
}

void Component::Invoke(std::string_view method, float delay) {
    World* world = _node ? _node->GetWorld() : nullptr;
    if (!world) return;
    // Checked now, so a wrong name is reported at the call and not when the delay ends.
    if (!HasMethod(method)) {
        Log::Error(TypeName() + ": no method named '" + std::string(method) + "' to invoke");
        return;
    }
    world->Invoke(*this, method, delay);
}

void Component::CancelInvoke(std::string_view method) {
    if (World* world = _node ? _node->GetWorld() : nullptr) world->CancelInvoke(*this, method);
}

void Component::CancelInvoke() { CancelInvoke({}); }

bool Component::IsInvoking(std::string_view method) const {
    const World* world = _node ? _node->GetWorld() : nullptr;
    return world && world->IsInvoking(*this, method);
}

bool Component::HasMethod(std::string_view method) const { return _type && _type->HasMethod(method); }

bool Component::SendMessage(std::string_view method) {
    if (_type && _type->Call(*this, method)) return true;
    Log::Error(TypeName() + ": no method named '" + std::string(method) + "'");
    return false;
}

void Component::StartTask(std::string name, Task task) {
    World* world = _node ? _node->GetWorld() : nullptr;
    if (!world || !task.Valid()) return;
    world->StartTask(*this, std::move(name), std::move(task));
}

void Component::StopTask(std::string_view name) {
    if (World* world = _node ? _node->GetWorld() : nullptr) world->StopTasks(*this, name);
}

void Component::StopAllTasks() { StopTask({}); }

bool Component::IsTaskRunning(std::string_view name) const {
    const World* world = _node ? _node->GetWorld() : nullptr;
    return world && world->IsTaskRunning(*this, name);
}

// OnValidate is protected; friendship lets this free function call it from outside the class.
void RunDesignerCheck(Component& component) { component.OnValidate(); }

}  // namespace Engine
