#include "platform/ui/UiDrawList.h"

namespace Engine {

UiDrawList& UiDrawList::Current() {
    static UiDrawList list;
    return list;
}

}  // namespace Engine
