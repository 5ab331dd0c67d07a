#pragma once

// A small UI world for the widget tests: one world with the UI service, a 1280x720 screen and
// helpers that build canvases and widgets and record the pointer events they receive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiService.h"
#include "platform/ui/UiTypes.h"

namespace UiTest {

using namespace Engine;

/// Appends "<name>:<event>" for every pointer event and keeps the last event's data.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    PointerEventData last;
    std::vector<Vector2> dragDeltas;

    void OnPointerDown(const PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Add("click", e); }
    void OnBeginDrag(const PointerEventData& e) override { Add("begin", e); }
    void OnDrag(const PointerEventData& e) override {
        dragDeltas.push_back(e.delta);
        Add("drag", e);
    }
    void OnEndDrag(const PointerEventData& e) override { Add("end", e); }

private:
    void Add(const char* what, const PointerEventData& e) {
        last = e;
        if (log) log->push_back(name + ":" + what);
    }
};

/// Counts calls of its registered methods (the target of button and slider calls).
class CallTarget : public Component {
public:
    int hits = 0;
    int others = 0;
    void Hit() { ++hits; }
    void Other() { ++others; }
    static void Reflect(TypeBuilder<CallTarget>& t) {
        t.Method("Hit", &CallTarget::Hit).Method("Other", &CallTarget::Other);
    }
};

/// A node with a RectTransform at point anchors in the parent's centre.
inline RectTransform* MakeRect(World& w, const std::string& name, Node* parent, Vector2 position,
                               Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    Node* n = w.CreateNode(name, parent);
    auto* r = n->AddComponent<RectTransform>();
    r->anchoredPosition = position;
    r->sizeDelta = size;
    r->pivot = pivot;
    return r;
}

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        RegisterUiTypes();
        Registry::Register<CallTarget>("UiTestCallTarget");
        Screen::SetResolution(1280, 720, false);
        world.AddService(std::make_unique<UiService>());
        ui = world.GetService<UiService>();
        ui->SetPointerSource(nullptr);
    }
    ~UiFixture() override { Screen::SetResolution(1280, 720, false); }

    Canvas* MakeCanvas(const std::string& name, int sortOrder = 0) {
        Node* n = world.CreateNode(name);
        n->AddComponent<RectTransform>();
        auto* c = n->AddComponent<Canvas>();
        c->sortOrder = sortOrder;
        return c;
    }
    /// An image widget (centre `position` from the parent's centre) that records its events.
    Recorder* MakeWidget(const std::string& name, Node* parent, Vector2 position, Vector2 size) {
        RectTransform* r = MakeRect(world, name, parent, position, size);
        r->GetNode().AddComponent<Image>();
        auto* rec = r->GetNode().AddComponent<Recorder>();
        rec->log = &log;
        rec->name = name;
        return rec;
    }

    World world;
    UiService* ui = nullptr;
    std::vector<std::string> log;
};

}  // namespace UiTest
