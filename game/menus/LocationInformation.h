#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Node;
}

namespace Harnvik {

/// What the location preview shows of one location: its picture node, its scene index and its
/// description. Designer values only.
class LocationInformation : public Engine::Component {
public:
    Engine::Ref<Engine::Node> _availableSceneImage;
    int _sceneIndex = 0;
    std::string _information;

    static void Reflect(Engine::TypeBuilder<LocationInformation>& t);

    Engine::Node* AvailableSceneImage() const { return _availableSceneImage.Get(); }
    int SceneIndex() const { return _sceneIndex; }
    const std::string& Information() const { return _information; }
};

}  // namespace Harnvik
