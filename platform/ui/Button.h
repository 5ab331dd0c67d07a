#pragma once

#include <functional>
#include <vector>

#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

namespace Engine {

/// A push button: a click (down and up over it) while interactable runs `onClick` (content
/// calls, in order) and then the listeners added in code.
class Button : public Selectable, public IPointerClickHandler {
public:
    std::vector<UiCall> onClick;

    static void Reflect(TypeBuilder<Button>& t);
    /// Adds a code listener, run after the content calls on every click.
    void AddOnClickListener(std::function<void()> listener) { _listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { _listeners.clear(); }
    /// Does what a click does (when interactable).
    void Press();

    void OnPointerClick(const PointerEventData& eventData) override;

private:
    std::vector<std::function<void()>> _listeners;
};

}  // namespace Engine
