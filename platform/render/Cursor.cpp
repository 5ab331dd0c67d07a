/*
 * Holds one process-wide lock mode and visibility flag, and passes both to the window's hook after
 * a change or when the hook is installed.
 */
#include "platform/render/Cursor.h"

namespace Engine {
namespace {
struct State {
    CursorLockMode lock = CursorLockMode::None;
    bool visible = true;
    std::function<void(CursorLockMode, bool)> apply;
};
State& S() {
    // Built on first use, so calls made during static initialisation find it ready.
    static State state;
    return state;
}
void Apply() {
    if (S().apply) S().apply(S().lock, S().visible);
}
}  // namespace

CursorLockMode Cursor::LockState() { return S().lock; }
bool Cursor::Visible() { return S().visible; }

void Cursor::SetLockState(CursorLockMode mode) {
    S().lock = mode;
    Apply();
}

void Cursor::SetVisible(bool visible) {
    S().visible = visible;
    Apply();
}

void Cursor::SetBackend(std::function<void(CursorLockMode, bool)> apply) {
    S().apply = std::move(apply);
    Apply();
}

}  // namespace Engine
