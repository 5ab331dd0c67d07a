#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {
class Node;
class Prefab;
class RectTransform;
}  // namespace Engine

namespace Harnvik {

class Radar;

/// Shows its node on the radar: before its first frame it creates a dot from the template under
/// the radar's node (tagged "Radar") and registers with the radar. The dot goes with `DestroyDot`
/// (an enemy's death) and, whatever the reason, when this component or its node is removed.
class RadarableObject : public Engine::Component {
public:
    // Designer value.
    /// The dot: a template with a UI Image. Its rectangle is anchored at the disc's centre.
    std::shared_ptr<Engine::Prefab> _radarableImageTemplate;

    static void Reflect(Engine::TypeBuilder<RadarableObject>& t);

    /// Moves the dot within the disc: x, y in UI units from the disc's centre.
    void SetLocalPosition(Engine::Vector3 position);
    /// Half the dot's height in UI units (0 before set-up).
    float ImageHalfHeight() const { return _imageHalfHeight; }
    /// Removes the dot and unregisters from the radar. Safe to call again or without a dot.
    void DestroyDot();

    /// The dot node, or nullptr (before set-up, without a radar, after DestroyDot).
    Engine::Node* Dot() const;

protected:
    void Start() override;
    void OnDestroy() override;
    /// Clears a template without an Image, with one error line.
    void OnValidate() override;

private:
    Engine::Ref<Radar> _radar;
    Engine::Ref<Engine::Node> _createdNode;
    Engine::Ref<Engine::RectTransform> _createdRect;
    float _imageHalfHeight = 0.0f;
};

}  // namespace Harnvik
