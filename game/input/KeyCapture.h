#pragma once

#include <cstdint>

namespace Harnvik {

/// While the controls screen waits for the next key, that key is its own: code that watches
/// keys outside the sampled input (the pause binding) asks Active() first, so the key that ends
/// a capture (Esc included) does nothing else in that frame. Main thread only.
class KeyCapture {
public:
    KeyCapture() = delete;

    static void Begin();
    /// The frame in which the capture ends still counts as captured.
    static void End();
    static bool Active();
};

}  // namespace Harnvik
