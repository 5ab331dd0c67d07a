#include "platform/input/SdlInputFeed.h"

namespace Engine {

void FeedSdlEvent(const void* sdlEvent) { (void)sdlEvent; }

}  // namespace Engine
