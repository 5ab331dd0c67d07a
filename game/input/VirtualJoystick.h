#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/ui/PointerEvents.h"

namespace Engine {
class Image;
}

namespace Harnvik {

/// The on-screen movement stick. It sits on the stick's background image and turns the finger's
/// offset from the centre into a movement pair: a dead band around the centre that still walks
/// forward or back, the larger offset giving a full 1 on its axis (diagonals on the unit square's
/// edge), and a run zone above the stick that runs forward and fades to sideways. It also moves
/// the knob. Offsets are measured with the background's lower-right corner as the origin of its
/// local coordinates, whatever pivot the designer gave it.
class VirtualJoystick : public Engine::Component,
                        public Engine::IPointerDownHandler,
                        public Engine::IDragHandler,
                        public Engine::IPointerUpHandler {
public:
    Engine::Ref<Engine::Image> _imgBackground;
    Engine::Ref<Engine::Image> _imgJoystick;

    static void Reflect(Engine::TypeBuilder<VirtualJoystick>& t);

    /// Sideways movement, -1 to 1.
    float HorizontalValue() const { return _x; }
    /// Forward movement, -1 to 1.
    float VerticalValue() const { return _y; }
    /// The finger is in the run zone.
    bool IsRun() const { return _isRun; }
    Engine::Vector3 InputVector() const { return _inputVector; }

    void OnPointerDown(const Engine::PointerEventData& eventData) override { OnDrag(eventData); }
    void OnDrag(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;

protected:
    void Start() override;

private:
    static float GetNormalizedValue(float a) { return a > 0.0f ? 1.0f : -1.0f; }
    /// Width, height and the four limits from the background's size.
    void MeasureBackground();
    /// A finger at centre offset (x, y) in the background's units: the movement pair and run.
    void ApplyOffset(float x, float y);

    Engine::Vector3 _inputVector;
    float _width = 0.0f;
    float _height = 0.0f;
    float _minWidth = 0.0f;
    float _minHeight = 0.0f;
    float _minRunWidth = 0.0f;
    float _minRunHeight = 0.0f;
    float _x = 0.0f;
    float _y = 0.0f;
    bool _isRun = false;
};

}  // namespace Harnvik
