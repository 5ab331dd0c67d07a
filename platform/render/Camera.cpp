/*
 * Converts between world points, viewport points and screen pixels for a perspective view, and
 * looks up the main camera by tag. The screen variants scale by the current screen size and leave
 * the projection to the viewport variants, which share one model: at depth z, half the view is z *
 * tan(fov / 2) high, and that times the aspect wide. Nothing is cached, so the node's pose and the
 * screen size are read afresh on each call. Validation replaces a field of view or clip distances
 * that would break these formulas.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"

namespace Engine {

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::Main() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    for (Node* node : world->FindNodesWithTag("MainCamera")) {
        if (!node->ActiveInHierarchy()) continue;
        for (Camera* camera : node->GetComponents<Camera>())
            if (camera->Enabled()) return camera;
    }
    return nullptr;
}

int Camera::PixelWidth() const { return Screen::Width(); }
int Camera::PixelHeight() const { return Screen::Height(); }
float Camera::Aspect() const {
    // A height of 0 counts as 1, so a screen without a size cannot cause a division by zero.
    return static_cast<float>(PixelWidth()) / static_cast<float>(std::max(1, PixelHeight()));
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    return Matrix4x4::TRS(GetNode().Position(), GetNode().Rotation(), Vector3::One()).Inverse();
}

Ray Camera::ViewportPointToRay(Vector3 viewportPoint) const {
    // At 60 degrees tanHalf is 0.577; on a 1920 by 1080 screen the viewport point (1, 0.5) then
    // becomes local (1.026, 0, 1).
    const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // Direction in camera space, scaled so that its z is 1: the point on the near plane is
    // this times the near distance.
    const Vector3 local{(viewportPoint.x * 2.0f - 1.0f) * tanHalf * Aspect(),
                        (viewportPoint.y * 2.0f - 1.0f) * tanHalf, 1.0f};
    const Quaternion rotation = GetNode().Rotation();
    return Ray(GetNode().Position() + rotation * (local * nearClipPlane), rotation * local);
}

Ray Camera::ScreenPointToRay(Vector3 screenPoint) const {
    return ViewportPointToRay({screenPoint.x / static_cast<float>(std::max(1, PixelWidth())),
                               screenPoint.y / static_cast<float>(std::max(1, PixelHeight())), 0.0f});
}

Vector3 Camera::WorldToViewportPoint(Vector3 worldPoint) const {
    const Vector3 local = WorldToCameraMatrix().MultiplyPoint3x4(worldPoint);
    const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // A point on the camera's plane has no projection; keep it finite.
    const float z = std::fabs(local.z) > 1e-7f ? local.z : 1e-7f;
    // The returned z is the true depth, not the substitute, so a caller can tell a point behind
    // the camera, whose x and y come out mirrored, by its negative z.
    return {(local.x / (z * tanHalf * Aspect()) + 1.0f) * 0.5f, (local.y / (z * tanHalf) + 1.0f) * 0.5f,
            local.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 worldPoint) const {
    const Vector3 v = WorldToViewportPoint(worldPoint);
    return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewportPoint) const {
    const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    const Vector3 local{(viewportPoint.x * 2.0f - 1.0f) * tanHalf * Aspect() * viewportPoint.z,
                        (viewportPoint.y * 2.0f - 1.0f) * tanHalf * viewportPoint.z, viewportPoint.z};
    // A z of 0 gives the camera's own position whatever x and y are.
    return GetNode().Position() + GetNode().Rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screenPoint) const {
    return ViewportToWorldPoint({screenPoint.x / static_cast<float>(std::max(1, PixelWidth())),
                                 screenPoint.y / static_cast<float>(std::max(1, PixelHeight())),
                                 screenPoint.z});
}

void Camera::OnValidate() {
    // Written as a negated range check so that NaN, which fails the comparisons, is replaced too.
    if (!(fieldOfView > 0.0f && fieldOfView < 180.0f)) {
        Log::Error("Camera: fieldOfView " + std::to_string(fieldOfView) + " is outside (0, 180); using 60");
        fieldOfView = 60.0f;
    }
    if (!(nearClipPlane > 0.0f) || !(farClipPlane > nearClipPlane)) {
        Log::Error("Camera: clip planes need 0 < near < far; using 0.3 and 1000");
        nearClipPlane = 0.3f;
        farClipPlane = 1000.0f;
    }
}

}  // namespace Engine
