#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/core/World.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawList.h"

namespace Engine {

class Graphic;

/// The UI's frame: pointer routing in BeginFrame and layout and drawing in Render. The app adds
/// it after the input service (so BeginFrame sees this frame's devices) and before the render
/// service (so Render fills UiDrawList::Current() before the renderer draws it). It works the
/// same with no window: layout, hit testing and routing need only the screen size (Screen).
///
/// Routing: each pointer (the mouse's left button, each touch) is routed on its own. A press
/// goes to the topmost raycast-target graphic under it (canvases by sort order, then tree
/// order, later siblings on top; inactive nodes and disabled graphics neither draw nor take
/// the pointer). The handlers for down, up, click and drag are looked up from that widget's
/// node upward at the press and keep this pointer until it is released; a click follows the up
/// when the widget under the release has the same click handler.
class UiService : public EngineService {
public:
    /// One pointer's device state this frame.
    struct PointerSample {
        int pointerId = kMousePointerId;
        Vector2 position;
        bool held = false;               // down now
        bool pressedThisFrame = false;   // went down since the last frame
        bool releasedThisFrame = false;  // came up since the last frame (a tap may do both)
    };
    /// Fills the samples of this frame. Pointers missing from the list are up.
    using PointerSource = std::function<void(std::vector<PointerSample>&)>;

    UiService();
    ~UiService() override;

    /// The UI service of the current world, or nullptr.
    static UiService* Current();

    /// Samples the pointers and routes this frame's events.
    void BeginFrame() override;
    /// Lays out every canvas and fills UiDrawList::Current() (cleared first).
    void Render() override;

    /// Replaces the device sampling, which by default reads Engine::Input: every touch, and the
    /// mouse's left button while no finger is down. nullptr turns sampling off.
    void SetPointerSource(PointerSource source);
    /// Routes one frame of samples: presses, motions and releases, in list order. A pointer
    /// that these samples pressed and that is missing from a later frame's list is released.
    void ProcessSamples(const std::vector<PointerSample>& samples);

    // ---- direct pointer events (what the sampling produces; tools and tests call them too) ----
    /// A pointer went down at a screen point. A pointer that was still down is released first.
    void PointerDown(int pointerId, Vector2 position);
    /// A pressed pointer is now at a screen point; a change of place is one drag event.
    void PointerMove(int pointerId, Vector2 position);
    /// A pressed pointer came up at a screen point (a last drag first if it moved).
    void PointerUp(int pointerId, Vector2 position);
    /// True while the pointer is down (pressed through this service).
    bool IsPointerDown(int pointerId) const;

    /// The topmost raycast-target widget's node under a screen point, or nullptr.
    Node* Raycast(Vector2 screenPoint) const;
    /// Every raycast-target widget's node under a screen point, topmost first.
    std::vector<Node*> RaycastAll(Vector2 screenPoint) const;
    /// Fills a list with every visible graphic's quads, back to front (Render uses it).
    void BuildDrawList(UiDrawList& list) const;

    // ---- screen size ----
    /// The screen size in pixels that UI layout uses: Engine::Screen's (the window's drawable
    /// area, or the headless virtual size), unless a source was set.
    static Vector2 ScreenSize();
    /// Takes the size from a function instead (nullptr: back to Engine::Screen).
    static void SetScreenSizeSource(std::function<Vector2()> source);

private:
    struct Pointer {
        Vector2 position;  // at the last event
        Vector2 pressPosition;
        Ref<Node> pressRaycast;
        Ref<Node> downTarget;
        Ref<Node> upTarget;
        Ref<Node> clickTarget;
        Ref<Node> dragTarget;
        bool dragging = false;
        bool sampled = false;  // pressed by the device sampling, which also releases it
    };
    struct Drawn {
        const Graphic* graphic;
        Node* node;
        RectPlacement placement;
    };

    /// Every active, enabled graphic in draw order with its placement; with `out` set, their
    /// quads too.
    std::vector<Drawn> Collect(std::vector<UiQuad>* out) const;
    PointerEventData MakeEvent(int pointerId, const Pointer& p, Vector2 position, Vector2 delta) const;

    PointerSource _source;
    std::map<int, Pointer> _pointers;
    std::vector<PointerSample> _samples;
};

}  // namespace Engine
