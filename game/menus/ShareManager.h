#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

/// Holder of the share link. The latest one created is the instance.
class ShareManager : public Engine::Component {
public:
    /// The page a share would point to (a designer value nothing reads yet).
    std::string shareURL;

    static void Reflect(Engine::TypeBuilder<ShareManager>& t);
    static ShareManager* instance();

protected:
    void Awake() override;
};
