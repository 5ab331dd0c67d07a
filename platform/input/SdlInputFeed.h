#pragma once

// Engine-internal: the window's event pump hands each SDL event to the input devices.
// Gameplay never includes this header.

namespace Engine {

/// Takes one `SDL_Event` (passed as an opaque pointer so this header names no SDL type).
void FeedSdlEvent(const void* sdlEvent);

}  // namespace Engine
