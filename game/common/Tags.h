/*
 * Keeps the scene tags in one place, so that code looking nodes up by tag shares one spelling with
 * the scenes.
 */
#pragma once

namespace Harnvik {

/// Tags that mark scene nodes. Enemy root nodes carry a tag that begins with "Enemy".
struct Tags {
    static constexpr const char* Player = "Player";
    static constexpr const char* InputController = "InputController";
    static constexpr const char* SoundController = "SoundController";
    static constexpr const char* Location = "Location";
    static constexpr const char* PlayerBullet = "PlayerBullet";
    static constexpr const char* EnemyBullet = "EnemyBullet";
    // EnemyBullet and EnemyDamagable begin with this text too, so a prefix test matches them as
    // well as enemy roots; compare the whole tag to tell them apart.
    static constexpr const char* Enemy = "Enemy";
    static constexpr const char* EnemyDamagable = "EnemyDamagable";
    static constexpr const char* GameManager = "GameManager";
    static constexpr const char* Car = "Car";
    static constexpr const char* Radar = "Radar";
    static constexpr const char* Ground = "Ground";
    static constexpr const char* Metal = "Metal";
    static constexpr const char* Concrete = "Concrete";
};

}  // namespace Harnvik
