/*
 * Gives its node a dot on the radar and ties the two together. Start builds the dot and registers
 * with the radar, which from then on calls SetLocalPosition every frame. DestroyDot undoes both
 * steps, and OnDestroy goes through it as well, so neither dot nor registration outlives the
 * component.
 */
#include "game/hud/RadarableObject.h"

#include "game/common/Tags.h"
#include "game/hud/Radar.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Harnvik {

void RadarableObject::Reflect(Engine::TypeBuilder<RadarableObject>& t) {
    t.Field("_radarableImageTemplate", &RadarableObject::_radarableImageTemplate);
}

void RadarableObject::OnValidate() {
    if (!_radarableImageTemplate) return;
    // The template is checked by building a trial copy, which this function owns and frees on
    // return.
    const std::unique_ptr<Engine::Node> copy = _radarableImageTemplate->Build();
    if (!copy || !copy->GetComponent<Engine::Image>()) {
        Engine::Log::Error("RadarableObject: RadarableImagePrefab has to have Image Component.");
        _radarableImageTemplate.reset();
    }
}

void RadarableObject::Start() {
    Engine::Node* radarNode = Engine::World::Current().FindWithTag(Tags::Radar);
    Radar* radar = radarNode ? radarNode->GetComponent<Radar>() : nullptr;
    if (!radar) {
        Engine::Log::Error("RadarableObject: has not found Radar in the Scene.");
        return;
    }
    _radar = radar;
    if (!_radarableImageTemplate) return;  // nothing to show (cleared by the designer check)
    Engine::Node* dot = Engine::Instantiate(*_radarableImageTemplate, radarNode->Position(),
                                            Engine::Quaternion::Identity(), radarNode);
    if (!dot) return;
    _createdNode = dot;
    Engine::RectTransform* rect = dot->GetComponent<Engine::RectTransform>();
    // Placement and the rim margin both need a rectangle, so a template without one gets it here.
    if (!rect) rect = dot->AddComponent<Engine::RectTransform>();
    // Dots are placed from the disc's centre whatever anchors the template has.
    rect->anchorMin = {0.5f, 0.5f};
    rect->anchorMax = {0.5f, 0.5f};
    rect->anchoredPosition = {};
    _createdRect = rect;
    // Measured once: resizing the dot later does not change the margin the radar keeps for it.
    _imageHalfHeight = 0.5f * rect->GetSize().y;
    // Registration comes last, so the radar never meets an object whose rectangle or half-height
    // is still unset.
    radar->AddDot(this);
}

void RadarableObject::SetLocalPosition(Engine::Vector3 position) {
    Engine::RectTransform* rect = _createdRect.Get();
    if (!rect) return;
    rect->anchoredPosition = {position.x, position.y};
    rect->GetNode().SetLocalPosition(position);
}

Engine::Node* RadarableObject::Dot() const { return _createdNode.Get(); }

void RadarableObject::DestroyDot() {
    if (Engine::Node* dot = _createdNode.Get()) {
        // Hidden at once so the frame of the call already shows it gone.
        dot->SetActive(false);
        Engine::World::Current().Destroy(dot);
    }
    // With both references cleared, Dot() returns nullptr and SetLocalPosition does nothing, and a
    // second call finds no dot to destroy.
    _createdNode.Reset();
    _createdRect.Reset();
    // The radar may have been removed first; its reference then tests empty and there is nothing
    // to unregister from.
    if (Radar* radar = _radar.Get()) radar->RemoveDot(this);
}

void RadarableObject::OnDestroy() { DestroyDot(); }

}  // namespace Harnvik
