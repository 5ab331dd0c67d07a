/*
 * Puts the physics component classes into the type registry under fixed names and gives the
 * content loader a function that turns layer names into layer numbers. A static flag lets the
 * first call do the work and makes later ones return at once.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/content/ContentLoader.h"
#include "platform/core/Registry.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace Engine {

void RegisterPhysicsTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a nested call would also return early.
    done = true;
    Registry::Register<BoxCollider>("BoxCollider");
    Registry::Register<SphereCollider>("SphereCollider");
    Registry::Register<CapsuleCollider>("CapsuleCollider");
    Registry::Register<MeshCollider>("MeshCollider");
    Registry::Register<TerrainCollider>("TerrainCollider");
    Registry::Register<Rigidbody>("Rigidbody");
    Registry::Register<CharacterController>("CharacterController");
    Registry::Register<WheelCollider>("WheelCollider");
    // Content names layers; the names are ours.
    ContentLoader::SetLayerResolver([](std::string_view name) { return LayerMask::NameToLayer(name); });
}

}  // namespace Engine
