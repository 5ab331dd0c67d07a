#pragma once

#include "platform/core/Component.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Ray.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {

enum class CameraClearFlags {
    /// The sky gradient of the scene's RenderSettings.
    Skybox,
    /// `backgroundColor`.
    SolidColor,
};

/// A perspective camera looking along its node's forward (+z), up along the node's up. It covers
/// the whole screen; screen points are pixels with the origin at the lower left, viewport points
/// run from (0, 0) at the lower left to (1, 1) at the upper right. The node's scale is ignored.
class Camera : public Component {
public:
    /// Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    /// Distances of the near and far planes along forward; 0 < near < far.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    /// What fills the screen where nothing is drawn.
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    /// Designer fields: fieldOfView, nearClipPlane, farClipPlane, clearFlags, backgroundColor.
    static void Reflect(TypeBuilder<Camera>& t);

    /// The enabled camera on an active node tagged "MainCamera" (the first such node), or nullptr.
    static Camera* Main();

    /// The screen size in pixels (Screen::Width/Height).
    int PixelWidth() const;
    int PixelHeight() const;
    /// Width over height of the screen.
    float Aspect() const;

    /// The ray from the near plane through a screen point (pixels, origin lower left; z unused).
    Ray ScreenPointToRay(Vector3 screenPoint) const;
    /// The ray from the near plane through a viewport point ((0,0) lower left, (1,1) upper right).
    Ray ViewportPointToRay(Vector3 viewportPoint) const;
    /// Screen pixels of a world point; z is its distance in front of the camera along forward
    /// (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 worldPoint) const;
    Vector3 WorldToViewportPoint(Vector3 worldPoint) const;
    /// The world point at a screen point and a distance z in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;
    Vector3 ViewportToWorldPoint(Vector3 viewportPoint) const;

    /// World to the camera's own space (camera at the origin looking along +z, left-handed;
    /// no scale).
    Matrix4x4 WorldToCameraMatrix() const;

protected:
    void OnValidate() override;
};

}  // namespace Engine
