/*
 * Works out where a root canvas lies on the screen and how many pixels one UI unit takes.
 * ScreenPlacement combines the safe area with the scale, which comes from an enabled CanvasScaler
 * on the same node or is 1. The scale follows the whole screen and the rectangle follows the safe
 * area, so insets shrink the layout space without changing the size of its units.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiService.h"

namespace Engine {

void Canvas::Reflect(TypeBuilder<Canvas>& t) { t.Field("sortOrder", &Canvas::sortOrder); }

bool Canvas::IsRootCanvas() const {
    // The walk starts at the parent, so the canvas does not find itself. Without a node there is
    // nothing to walk and the answer is true.
    for (const Node* n = NodePtr() ? NodePtr()->Parent() : nullptr; n; n = n->Parent())
        if (n->GetComponent<Canvas>()) return false;
    return true;
}

float Canvas::ScaleFactor() const {
    const auto* scaler = NodePtr() ? NodePtr()->GetComponent<CanvasScaler>() : nullptr;
    return scaler && scaler->Enabled() ? scaler->ComputeScaleFactor(UiService::ScreenSize()) : 1.0f;
}

Rect Canvas::SafeArea(Vector2 screen) {
    const Screen::Insets in = Screen::SafeAreaInsets();
    // Insets that would leave less than half the screen are shrunk in proportion.
    auto cut = [](float size, float a, float b, float& low, float& high) {
        const float limit = size * 0.5f;
        // On a side of 1000 pixels with insets 400 and 200 the limit is 500, so k is 500/600 and
        // the insets become about 333 and 167.
        const float k = a + b > limit ? limit / (a + b) : 1.0f;
        low = a * k;
        high = b * k;
    };
    float left = 0, right = 0, bottom = 0, top = 0;
    cut(screen.x, static_cast<float>(in.left), static_cast<float>(in.right), left, right);
    cut(screen.y, static_cast<float>(in.bottom), static_cast<float>(in.top), bottom, top);
    return Rect(left, bottom, screen.x - left - right, screen.y - bottom - top);
}

namespace {
RectPlacement PlacementOver(Rect area, float k) {
    RectPlacement p;
    p.valid = true;
    // Dividing by k turns pixels into UI units, and centring on zero puts the pivot in the middle.
    // A 1920x1080 area at k = 1.5 gives 1280x720 units starting at (-640, -360).
    p.local = Rect(-area.width / k * 0.5f, -area.height / k * 0.5f, area.width / k, area.height / k);
    p.origin = area.Center();
    p.scale = {k, k};
    return p;
}
}  // namespace

RectPlacement Canvas::ScreenPlacement() const {
    return PlacementOver(SafeArea(UiService::ScreenSize()), ScaleFactor());
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor);
}

float CanvasScaler::ComputeScaleFactor(Vector2 screenSize) const {
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    // Zero or negative sizes would divide by zero or have no logarithm, so they are answered
    // before the maths.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0.0f ||
        screenSize.y <= 0.0f)
        return 1.0f;
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    const float match = Mathf::Clamp01(matchWidthOrHeight);
    // Blending logarithms lets opposite ratios cancel: double width and half height give 1 and -1,
    // which at match 0.5 meet at 0, a factor of 1. Averaging the ratios themselves would give
    // 1.25.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::OnValidate() {
    const std::string where = NodePtr() ? " on '" + NodePtr()->Path() + "'" : std::string();
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) {
        Log::Error("CanvasScaler" + where + ": referenceResolution must be positive; using 1280x720");
        referenceResolution = {1280.0f, 720.0f};
    }
    if (scaleFactor <= 0.0f) {
        Log::Error("CanvasScaler" + where + ": scaleFactor must be positive; using 1");
        scaleFactor = 1.0f;
    }
    matchWidthOrHeight = Mathf::Clamp01(matchWidthOrHeight);
}

}  // namespace Engine
