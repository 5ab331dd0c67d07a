/*
 * Resolves calls that content names by node and method, and sends each to the first component that
 * has the method. A call that cannot be resolved is logged and skipped, and the later ones still
 * run.
 */
#include "platform/ui/UiCall.h"

#include "platform/core/Log.h"

namespace Engine {

void UiCall::Reflect(TypeBuilder<UiCall>& t) {
    t.Field("target", &UiCall::target).Field("method", &UiCall::method);
}

void InvokeUiCalls(const std::vector<UiCall>& calls, std::string_view owner) {
    // A call may change the widget (a panel hiding its own button): work on a copy.
    const std::vector<UiCall> copy = calls;
    for (const UiCall& call : copy) {
        // Resolved only when its turn comes, so a target that an earlier call destroyed is
        // reported here as gone.
        Node* target = call.target.Get();
        if (!target) {
            Log::Error(std::string(owner) + ": the target of call '" + call.method + "' is " +
                       (call.target.IsDangling() ? "gone" : "not set"));
            continue;
        }
        Component* receiver = nullptr;
        for (Component* c : target->GetComponents<Component>())
            if (c->HasMethod(call.method)) {
                receiver = c;
                break;
            }
        if (!receiver) {
            Log::Error(std::string(owner) + ": no component on '" + target->Path() + "' has a method '" +
                       call.method + "'");
            continue;
        }
        receiver->SendMessage(call.method);
    }
}

}  // namespace Engine
