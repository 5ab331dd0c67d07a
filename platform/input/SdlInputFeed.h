#pragma once

// Engine-internal: the window's event pump hands each SDL event to the input devices.
// Gameplay never includes this header.

namespace Engine {

class InputService;

/// Fills the device facts of `input` from SDL once a window is open: touchSupported when SDL
/// knows a touch screen; mousePresent except on phones, where a mouse counts once it moves.
void ReportSdlPointerDevices(InputService& input);

/// Takes one `SDL_Event` (passed as an opaque pointer so this header names no SDL type).
void FeedSdlEvent(const void* sdlEvent);

}  // namespace Engine
