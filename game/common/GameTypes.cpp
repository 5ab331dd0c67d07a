/*
 * Ties the gameplay classes and some of their enums to the text names under which content refers
 * to them. One function makes the calls in a fixed order and hands the menu types to a function of
 * their own. It returns nothing and keeps nothing itself; its whole effect is on the engine's
 * registry. Content knows a type by the string given here, whatever the C++ name is.
 */
#include "game/common/GameTypes.h"

#include "game/ads/ReklamScript.h"
#include "game/camera/Recoil.h"
#include "game/camera/TPSCamera.h"
#include "game/enemies/DynamicEnemyGenerator.h"
#include "game/enemies/EnemyBehaviour.h"
#include "game/enemies/EnemyDamagable.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/enemies/StaticEnemyGenerator.h"
#include "game/flow/GameManager.h"
#include "game/hud/KillCounter.h"
#include "game/hud/Radar.h"
#include "game/hud/RadarableObject.h"
#include "game/input/ControlScheme.h"
#include "game/input/DesktopInputController.h"
#include "game/input/DesktopInputControllerGN.h"
#include "game/input/MobileInputController.h"
#include "game/input/MobileInputControllerGN.h"
#include "game/input/Touchpad.h"
#include "game/input/VirtualJoystick.h"
#include "game/menus/MenuTypes.h"
#include "game/player/FootstepSounds.h"
#include "game/player/HeadBob.h"
#include "game/player/HeadBobGN.h"
#include "game/player/PlayerAim.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerBehaviourGN.h"
#include "game/player/PlayerHP.h"
#include "game/player/PlayerHitMarker.h"
#include "game/player/WeaponSway.h"
#include "game/vehicles/DriveType.h"
#include "game/vehicles/EasySuspension.h"
#include "game/vehicles/Helicopter.h"
#include "game/vehicles/HelicopterGN.h"
#include "game/vehicles/PlayerVehicleAbility.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehicleGN.h"
#include "game/vehicles/VehicleHP.h"
#include "game/vehicles/WheelDrive.h"
#include "game/weapons/EnemyBullet.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/PlayerBullet.h"
#include "game/weapons/PlayerWeapon.h"
#include "platform/core/Registry.h"

namespace Harnvik {

// The calls run straight through without conditions, so the names listed here are the same on
// every run. A new component needs its header included above and a call here before content that
// names it is loaded.
void RegisterGameTypes() {
    using Engine::Registry;
    // The template argument picks the class and the string is its name in content. The compiler
    // can't check one against the other: renaming the class leaves the string working, while
    // changing the string breaks content written with the old one.
    Registry::Register<GameManager>("GameManager");
    Registry::Register<DesktopInputController>("DesktopInputController");
    // A GN class is registered beside the one without the suffix under a name of its own, so
    // content picks between the two by name.
    Registry::Register<DesktopInputControllerGN>("DesktopInputControllerGN");
    Registry::Register<ControlScheme>("ControlScheme");
    Registry::Register<MobileInputController>("MobileInputController");
    Registry::Register<MobileInputControllerGN>("MobileInputControllerGN");
    Registry::Register<VirtualJoystick>("VirtualJoystick");
    Registry::Register<Touchpad>("Touchpad");
    Registry::Register<PlayerBehaviour>("PlayerBehaviour");
    Registry::Register<PlayerBehaviourGN>("PlayerBehaviourGN");
    Registry::Register<ReklamScript>("ReklamScript");
    Registry::Register<TPSCamera>("TPSCamera");
    Registry::Register<PlayerWeapon>("PlayerWeapon");

    // Enemies: enum names first, the components that use them after.
    Registry::Enum<EnemyBehaviour::EnemyState>("EnemyState",
                                               {{"Patrol", EnemyBehaviour::EnemyState::Patrol},
                                                {"Search", EnemyBehaviour::EnemyState::Search},
                                                {"Attack", EnemyBehaviour::EnemyState::Attack}});
    // The enum is nested in EnemyBehaviour but its registered name is not qualified, so a nested
    // enum of another class needs a different string. Each text is paired with an enumerator
    // rather than a number, so reordering the enumerators leaves the table correct.
    Registry::Enum<EnemyBehaviour::AttackMotion>(
        "AttackMotion",
        {{"None", EnemyBehaviour::AttackMotion::None}, {"Strafe", EnemyBehaviour::AttackMotion::Strafe}});
    // "None" and "Search" also occur in the two tables above; each table belongs to one enum, so
    // the same text gives a different enumerator in each.
    Registry::Enum<EnemyBehaviour::SearchSettings>(
        "SearchSettings",
        {{"None", EnemyBehaviour::SearchSettings::None}, {"Search", EnemyBehaviour::SearchSettings::Search}});
    Registry::Register<EnemyWeapon>("EnemyWeapon");
    Registry::Register<EnemyBehaviour>("EnemyBehaviour");
    Registry::Register<StaticEnemyGenerator>("StaticEnemyGenerator");
    Registry::Register<DynamicEnemyGenerator>("DynamicEnemyGenerator");
    Registry::Register<EnemySpawner>("EnemySpawner");

    // Bullets, damage zones and the player's health.
    Registry::Register<PlayerBullet>("PlayerBullet");
    Registry::Register<EnemyBullet>("EnemyBullet");
    Registry::Register<EnemyDamagable>("EnemyDamagable");
    Registry::Register<PlayerHP>("PlayerHP");
    Registry::Register<PlayerHitMarker>("PlayerHitMarker");

    // The shot kick and the crosshair.
    Registry::Register<Recoil>("Recoil");
    Registry::Register<PlayerAim>("PlayerAim");

    // The desktop kill counter.
    Registry::Register<KillCounter>("KillCounter");

    // The radar and what shows on it; the feel of the player's steps and scope; the helicopter.
    Registry::Register<Radar>("Radar");
    Registry::Register<RadarableObject>("RadarableObject");
    Registry::Register<FootstepSounds>("FootstepSounds");
    Registry::Register<HeadBob>("HeadBob");
    Registry::Register<HeadBobGN>("HeadBobGN");
    Registry::Register<WeaponSway>("WeaponSway");
    Registry::Register<Helicopter>("Helicopter");
    Registry::Register<HelicopterGN>("HelicopterGN");

    // A new menu component belongs in that function rather than in this list.
    RegisterMenuTypes();

    // Grenades and cars.
    Registry::Register<Grenade>("Grenade");
    // Registered before WheelDrive, the same enum-first order as for the enemies. A new enumerator
    // needs its own pair here, or content has no text for it.
    Registry::Enum<DriveType>("DriveType", {{"RearWheelDrive", DriveType::RearWheelDrive},
                                            {"FrontWheelDrive", DriveType::FrontWheelDrive},
                                            {"AllWheelDrive", DriveType::AllWheelDrive}});
    Registry::Register<WheelDrive>("WheelDrive");
    Registry::Register<EasySuspension>("EasySuspension");
    Registry::Register<Vehicle>("Vehicle");
    Registry::Register<VehicleHP>("VehicleHP");
    Registry::Register<VehicleGN>("VehicleGN");
    Registry::Register<PlayerVehicleAbility>("PlayerVehicleAbility");
}

}  // namespace Harnvik
