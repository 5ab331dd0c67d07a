#pragma once

namespace Harnvik {

/// Observer of the level's state, told by the game manager in registration order.
class IGameNotifier {
public:
    virtual ~IGameNotifier() = default;
    /// The level resumes after a pause.
    virtual void GameResumed() = 0;
    /// The level is paused.
    virtual void GameStopped() = 0;
    /// The level ends, by the player's death or by victory.
    virtual void GameEnded() = 0;
};

}  // namespace Harnvik
