#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {

/// A call that content binds to a widget event: the named method of a node's component.
/// It goes to the first component of `target` (in component order, enabled or not) whose
/// registered type has a method of that name, through Component::SendMessage. A missing
/// target, or a node with no such method, gives one error line naming `owner` and the call.
struct UiCall {
    Ref<Node> target;
    std::string method;

    static void Reflect(TypeBuilder<UiCall>& t);
};

/// Runs the calls in order. `owner` names the widget in error lines ("Button 'Canvas/Play'").
void InvokeUiCalls(const std::vector<UiCall>& calls, std::string_view owner);

}  // namespace Engine
