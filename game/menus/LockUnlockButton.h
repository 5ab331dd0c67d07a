#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

/// A level button: its node is named "<anything>#<level>". It shows the level's number, stays
/// locked (not interactable, lock icon shown) while "UnlockedLevel" is below its level, and
/// starts its level through the scene's levelselectmanager when pressed. The lock state is
/// decided once, when the button first becomes active.
class LockUnlockButton : public Engine::Component {
public:
    /// Kept for the designers; the code never reads it.
    std::vector<Engine::Ref<Engine::Component>> companentLists;

    static void Reflect(Engine::TypeBuilder<LockUnlockButton>& t);

    /// The level piece of the node's name ("" when the name has no '#').
    const std::string& Level() const { return _level; }

protected:
    void Start() override;

private:
    void StartLevel();

    std::string _level;
};
