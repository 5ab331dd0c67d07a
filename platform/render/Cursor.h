#pragma once

#include <functional>

namespace Engine {

enum class CursorLockMode {
    /// The pointer moves freely.
    None,
    /// The pointer is held in the window and hidden; the mouse reports motion only.
    Locked,
};

/// The mouse pointer's lock state and visibility. Headless runs keep the values so gameplay
/// reads back what it set.
class Cursor {
public:
    static CursorLockMode LockState();
    static void SetLockState(CursorLockMode mode);
    /// A locked pointer is hidden whatever this says.
    static bool Visible();
    static void SetVisible(bool visible);

    /// Engine-internal: the window applies the state through this hook (called at once with the
    /// current values when set).
    static void SetBackend(std::function<void(CursorLockMode mode, bool visible)> apply);
};

}  // namespace Engine
