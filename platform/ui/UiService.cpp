/*
 * Builds the UI's draw list and routes pointers to the nodes under them. Collect walks the
 * canvases for both jobs: Render keeps its quads, while the raycasts read the same order
 * backwards, so what is drawn last is hit first. BeginFrame samples the pointer source, and
 * ProcessSamples turns the samples into PointerDown, PointerMove and PointerUp. These three share
 * _pointers, where a press fixes the targets that later moves and the release are sent to.
 */
#include "platform/ui/UiService.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "platform/core/FrameProfiler.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace Engine {
namespace {

// Shared by all instances; while it is empty, ScreenSize reports the real screen.
std::function<Vector2()> g_screenSource;

// The first node from `start` up through its parents with an active, enabled handler of kind I.
template <class I>
Node* FindHandlerNode(Node* start) {
    // The result is a node and not a component, because Send then calls every matching handler on
    // it.
    for (Node* n = start; n; n = n->Parent())
        for (Component* c : n->GetComponents<Component>())
            if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c)) return n;
    return nullptr;
}

// Calls every active, enabled handler of kind I on the node, in component order. Handlers that a
// previous handler removed or switched off are skipped.
template <class I, class Fn>
void Send(Node* target, Fn&& call) {
    if (!target || !target->ActiveInHierarchy()) return;
    // Held as Refs because a handler may destroy a component that is still waiting in this list.
    std::vector<Ref<Component>> handlers;
    for (Component* c : target->GetComponents<Component>())
        if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c)) handlers.emplace_back(c);
    for (const Ref<Component>& ref : handlers) {
        Component* c = ref.Get();
        if (c && c->IsActiveAndEnabled()) call(*dynamic_cast<I*>(c));
    }
}

// The input devices of this frame: each touch, and the mouse's left button while no finger is
// down (touch screens also report fingers as a mouse; the fingers win).
void SampleInputDevices(std::vector<UiService::PointerSample>& out) {
    const int touches = Input::TouchCount();
    for (int i = 0; i < touches; ++i) {
        const Touch t = Input::GetTouch(i);
        UiService::PointerSample s;
        s.pointerId = t.fingerId;
        s.position = t.position;
        s.pressedThisFrame = t.phase == TouchPhase::Began;
        // A cancelled touch counts as released, otherwise its press would stay open.
        s.releasedThisFrame = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        s.held = !s.releasedThisFrame;
        out.push_back(s);
    }
    if (touches > 0 || !Input::MousePresent()) return;
    UiService::PointerSample m;
    m.pointerId = kMousePointerId;
    m.position = Input::MousePosition();
    m.held = Input::GetMouseButton(0);
    m.pressedThisFrame = Input::GetMouseButtonDown(0);
    m.releasedThisFrame = Input::GetMouseButtonUp(0);
    out.push_back(m);
}

}  // namespace

UiService::UiService() : _source(SampleInputDevices) {}
UiService::~UiService() = default;

UiService* UiService::Current() {
    World* world = World::CurrentOrNull();
    return world ? world->GetService<UiService>() : nullptr;
}

Vector2 UiService::ScreenSize() {
    if (g_screenSource) {
        const Vector2 v = g_screenSource();
        // A source that reports an empty size is ignored in favour of the real screen.
        if (v.x > 0.0f && v.y > 0.0f) return v;
    }
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

void UiService::SetScreenSizeSource(std::function<Vector2()> source) { g_screenSource = std::move(source); }

// ---- layout and drawing ------------------------------------------------------------------------

std::vector<UiService::Drawn> UiService::Collect(std::vector<UiQuad>* out) const {
    std::vector<Drawn> drawn;
    const World* world = World::CurrentOrNull();
    if (!world) return drawn;

    std::vector<Canvas*> canvases;
    // Only root canvases start a walk. A nested canvas is reached as a child of its root, and
    // starting there too would draw it twice.
    for (Canvas* c : world->FindComponents<Canvas>())
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) canvases.push_back(c);
    // Stable, so canvases with equal sortOrder keep the order in which they were found.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });

    std::unordered_map<const Graphic*, Color> tints;
    // A raycast passes null and needs no tints. If two widgets tint the same graphic, the one
    // found later wins.
    if (out)
        for (Selectable* s : world->FindComponents<Selectable>())
            if (s->IsActiveAndEnabled())
                if (const Graphic* g = s->TintedGraphic()) tints[g] = s->CurrentTint();

    // Depth first in child order: parents under their children, later siblings on top.
    auto walk = [&](auto& self, Node& node, const RectPlacement& placement) -> void {
        for (Graphic* g : node.GetComponents<Graphic>()) {
            // Skips this graphic alone; the node's children are still walked.
            if (!g->IsActiveAndEnabled()) continue;
            drawn.push_back({g, &node, placement});
            if (out) {
                // Graphics lay their quads out unturned; the turn is handed to the renderer.
                auto it = tints.find(g);
                // Populate appends a varying number of quads, so the start is remembered to put
                // the turn on this graphic's quads only.
                const std::size_t first = out->size();
                g->Populate(placement.Unrotated(), it == tints.end() ? Color::White() : it->second, *out);
                for (std::size_t q = first; q < out->size(); ++q) {
                    (*out)[q].rotation = placement.rotation;
                    (*out)[q].pivot = placement.origin;
                }
            }
        }
        for (int i = 0; i < node.ChildCount(); ++i) {
            Node& child = *node.GetChild(i);
            // A child is placed relative to its parent's placement, and an inactive child drops
            // out with its whole subtree.
            if (child.ActiveInHierarchy()) self(self, child, PlaceChild(placement, child));
        }
    };
    for (Canvas* c : canvases) walk(walk, c->GetNode(), c->ScreenPlacement());
    return drawn;
}

// Appends to the list without clearing it; Render clears it first.
void UiService::BuildDrawList(UiDrawList& list) const { Collect(&list.quads); }

void UiService::Render() {
    PhaseTimer timer(FramePhase::UiBuild);
    UiDrawList& list = UiDrawList::Current();
    list.Clear();
    BuildDrawList(list);
}

std::vector<Node*> UiService::RaycastAll(Vector2 screenPoint) const {
    std::vector<Node*> hits;
    const std::vector<Drawn> drawn = Collect(nullptr);
    // Backwards gives the topmost hit first. A node with two matching graphics is listed twice.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
        if (it->graphic->raycastTarget && it->placement.Contains(screenPoint)) hits.push_back(it->node);
    return hits;
}

Node* UiService::Raycast(Vector2 screenPoint) const {
    const std::vector<Drawn> drawn = Collect(nullptr);
    // A graphic with raycastTarget off is passed over, so the point reaches what lies beneath it.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
        if (it->graphic->raycastTarget && it->placement.Contains(screenPoint)) return it->node;
    return nullptr;
}

// ---- pointer routing ---------------------------------------------------------------------------

void UiService::SetPointerSource(PointerSource source) { _source.swap(source); }

void UiService::BeginFrame() {
    // Without a source, pointers change only through direct calls, and open presses are left as
    // they are.
    if (!_source) return;
    _samples.clear();
    _source(_samples);
    ProcessSamples(_samples);
}

void UiService::ProcessSamples(const std::vector<PointerSample>& samples) {
    std::set<int> seen;
    for (const PointerSample& s : samples) {
        seen.insert(s.pointerId);
        bool tracked = IsPointerDown(s.pointerId);
        if (tracked && s.pressedThisFrame && s.releasedThisFrame) {  // released and pressed again
            PointerUp(s.pointerId, s.position);
            tracked = false;
        }
        // The second condition picks up a pointer whose press was not seen, such as one already
        // held when sampling began.
        if (s.pressedThisFrame || (s.held && !tracked)) {
            PointerDown(s.pointerId, s.position);
            // Looked up again because a handler run by PointerDown may have ended the press. The
            // mark lets the loop at the end tell sampled pointers from those pressed by direct
            // calls, which it must not release.
            if (auto it = _pointers.find(s.pointerId); it != _pointers.end()) it->second.sampled = true;
            tracked = true;
        } else if (tracked) {
            PointerMove(s.pointerId, s.position);
        }
        // A tap shorter than a frame arrives pressed, released and not held, so it gets both its
        // down and its up in this pass.
        if (tracked && !s.held) PointerUp(s.pointerId, s.position);
    }
    // Collected first because PointerUp erases from _pointers, which must not happen while
    // iterating over it.
    std::vector<std::pair<int, Vector2>> gone;
    for (const auto& [id, p] : _pointers)
        if (p.sampled && !seen.count(id)) gone.emplace_back(id, p.position);
    for (const auto& [id, position] : gone) PointerUp(id, position);
}

bool UiService::IsPointerDown(int pointerId) const { return _pointers.count(pointerId) != 0; }

PointerEventData UiService::MakeEvent(int pointerId, const Pointer& p, Vector2 position,
                                      Vector2 delta) const {
    PointerEventData e;
    e.pointerId = pointerId;
    e.position = position;
    e.delta = delta;
    e.pressPosition = p.pressPosition;
    // Without a down handler under the press, the click target is reported instead.
    e.pointerPress = p.downTarget ? p.downTarget.Get() : p.clickTarget.Get();
    e.pointerDrag = p.dragTarget.Get();
    e.pointerPressRaycast = p.pressRaycast.Get();
    e.dragging = p.dragging;
    return e;
}

void UiService::PointerDown(int pointerId, Vector2 position) {
    // A second down for an id that is still held first ends the old press at its last position, so
    // the old targets get their up.
    if (auto it = _pointers.find(pointerId); it != _pointers.end()) PointerUp(pointerId, it->second.position);
    Node* hit = Raycast(position);
    Pointer p;
    p.position = position;
    p.pressPosition = position;
    p.pressRaycast = hit;
    // Each kind of handler is searched for separately, so one press can have several targets: on a
    // clickable node inside a draggable panel, the click goes to the node and the drag to the
    // panel.
    p.downTarget = FindHandlerNode<IPointerDownHandler>(hit);
    p.upTarget = FindHandlerNode<IPointerUpHandler>(hit);
    p.clickTarget = FindHandlerNode<IPointerClickHandler>(hit);
    p.dragTarget = FindHandlerNode<IDragHandler>(hit);
    // Stored before the handlers run, so that they already find the pointer down.
    _pointers[pointerId] = p;
    PointerEventData e = MakeEvent(pointerId, p, position, {});
    e.pointerCurrentRaycast = hit;
    Send<IPointerDownHandler>(p.downTarget.Get(), [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void UiService::PointerMove(int pointerId, Vector2 position) {
    auto it = _pointers.find(pointerId);
    if (it == _pointers.end()) return;
    Pointer& p = it->second;
    // A press and release on the same spot therefore sends no drag events. There is no threshold:
    // the smallest motion starts a drag if there is a drag target.
    if (position.x == p.position.x && position.y == p.position.y) return;
    const Vector2 delta = position - p.position;
    p.position = position;
    Node* drag = p.dragTarget.Get();
    if (!drag) return;
    const bool begin = !p.dragging;
    p.dragging = true;
    PointerEventData e = MakeEvent(pointerId, p, position, delta);
    e.pointerCurrentRaycast = Raycast(position);
    // A handler may release this pointer and erase its entry, so p must not be used from here on.
    if (begin) Send<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    Send<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
}

void UiService::PointerUp(int pointerId, Vector2 position) {
    if (!_pointers.count(pointerId)) return;
    PointerMove(pointerId, position);  // the last stretch of motion is a drag
    // The drag handlers may already have released this pointer, hence the second lookup.
    auto it = _pointers.find(pointerId);
    if (it == _pointers.end()) return;
    // Copied and erased before the events go out, so handlers see the pointer as up, and one that
    // presses the same id again does not lose the new entry.
    const Pointer p = it->second;
    _pointers.erase(it);
    Node* hit = Raycast(position);
    PointerEventData e = MakeEvent(pointerId, p, position, {});
    e.pointerCurrentRaycast = hit;
    Send<IPointerUpHandler>(p.upTarget.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    Node* click = p.clickTarget.Get();
    // A click needs the release to lead to the same node as the press. Sliding from a button onto
    // its own label still counts, since the search climbs through the parents; releasing beside
    // the button does not. A drag in between does not cancel the click.
    if (click && FindHandlerNode<IPointerClickHandler>(hit) == click)
        Send<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    // The end of the drag comes last, after the up and the click.
    if (p.dragging) Send<IEndDragHandler>(p.dragTarget.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
}

}  // namespace Engine
