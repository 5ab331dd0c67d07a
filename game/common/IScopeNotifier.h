#pragma once

namespace Harnvik {

/// Observer of the player's scope.
class IScopeNotifier {
public:
    virtual ~IScopeNotifier() = default;
    virtual void ScopeActive() = 0;
    virtual void ScopeDisactivate() = 0;
};

}  // namespace Harnvik
