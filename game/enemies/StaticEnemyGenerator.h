#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/enemies/Location.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Node;
class Prefab;
}  // namespace Engine

namespace Harnvik {

/// Fills rectangular locations with their enemies when the player walks in, and removes the
/// enemies of the location he was last in once he stands in none.
///
/// Set-up: every direct child of this node tagged "Location" is a location (see `Location`);
/// each of its direct children whose tag equals the tag of one of `enemies` is a spawn point
/// for that template (one entry per matching template). Locations without entries are dropped.
///
/// Removal is not a death: the enemy's node goes with everything below it, no kill is counted
/// and its death handling does not run. Anything that shows an enemy elsewhere (a radar dot)
/// must therefore leave when the enemy's node is removed, not only when it dies.
class StaticEnemyGenerator : public Engine::Component {
public:
    /// The kinds of enemy (designer value); a spawn point's tag picks the kind.
    std::vector<std::shared_ptr<Engine::Prefab>> enemies;

    static void Reflect(Engine::TypeBuilder<StaticEnemyGenerator>& t);

    /// Read-only views for tests and the dump.
    const std::vector<std::string>& EnemiesTags() const { return enemiesTags; }
    const std::vector<Location>& LocationList() const { return locationList; }
    /// The location the player was last inside, or nullptr.
    const Location* CurrentLocation() const { return currentLocation; }

protected:
    void Start() override;
    void Update() override;

private:
    void GenerateEnemies(Location& location);
    void RemoveEnemies(Location& location);

    std::vector<std::string> enemiesTags;
    std::vector<Location> locationList;
    Engine::Ref<Engine::Node> player;
    /// Points into locationList, which does not change after set-up.
    Location* currentLocation = nullptr;
    bool _ready = false;
};

}  // namespace Harnvik
