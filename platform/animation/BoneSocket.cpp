/*
 * Moves a component's node under a bone of the rig above it, trying on wake and again whenever
 * Attach is called, until one attempt succeeds.
 */
#include "platform/animation/BoneSocket.h"

#include "platform/animation/AnimationRig.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"

namespace Engine {

void BoneSocket::Reflect(TypeBuilder<BoneSocket>& t) { t.Field("bone", &BoneSocket::bone); }

void BoneSocket::Awake() { Attach(); }

AnimationRig* BoneSocket::FindRig() const {
    const Node* parent = GetNode().Parent();
    return parent ? parent->GetComponentInParent<AnimationRig>() : nullptr;
}

bool BoneSocket::Attach() {
    if (_attached) return true;
    const AnimationRig* rig = FindRig();
    // Not an error yet, so nothing is logged and a later call can still succeed.
    if (rig && !rig->HasSkeleton()) return false;  // the rig attaches its sockets once built
    Node* socket = rig ? rig->Socket(bone) : nullptr;
    if (!socket) {
        // Attach may run again after a failure; _reported keeps that to one log line.
        if (!_reported)
            Log::Error("BoneSocket: '" + GetNode().Path() + "' names bone '" + bone + "', which " +
                       (rig ? "its rig does not have" : "has no rig above it") + "; it stays where it is");
        _reported = true;
        return false;
    }
    GetNode().SetParent(socket, false);
    _attached = true;
    return true;
}

}  // namespace Engine
