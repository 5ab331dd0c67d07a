/*
 * Finds the RectTransform beside a graphic, tolerating a graphic without a node.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Node.h"

namespace Engine {

RectTransform* Graphic::GetRectTransform() const {
    return NodePtr() ? NodePtr()->GetComponent<RectTransform>() : nullptr;
}

}  // namespace Engine
