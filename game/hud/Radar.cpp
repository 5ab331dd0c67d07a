/*
 * Turns world positions into dot positions on a round HUD disc. Objects register through AddDot;
 * each Update then reads the player's position and yaw once and hands every live object the result
 * of DotPosition, which the object applies to its own dot. Entries whose object is gone are
 * skipped in that loop and swept after it.
 */
#include "game/hud/Radar.h"

#include <algorithm>
#include <cmath>

#include "game/common/Tags.h"
#include "game/hud/RadarableObject.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Harnvik {

namespace {
constexpr float RadToDeg = 57.29578f;
constexpr float DegToRad = 0.017453292f;
}  // namespace

void Radar::Reflect(Engine::TypeBuilder<Radar>& t) {
    t.Field("_radarRadius", &Radar::_radarRadius).Field("_player", &Radar::_player);
}

void Radar::Start() {
    Engine::Node& node = GetNode();
    if (!node.CompareTag(Tags::Radar))
        Engine::Log::Error("Radar: Radar GameObject has to be tagged as Radar.");
    if (node.GetComponent<Engine::Image>()) {
        const auto* rect = node.GetComponent<Engine::RectTransform>();
        // Without a rectangle the radius stays 0, which collapses the rim and puts the dots on the
        // centre.
        _radarImageHalfHeight = rect ? 0.5f * rect->GetSize().y : 0.0f;
    } else {
        Engine::Log::Error("Radar: Radar has to have Image Component.");
    }
    // A player set in the designer wins over the tag. The search runs just once, so a node tagged
    // later is not picked up.
    if (!_player) {
        _player = Engine::World::Current().FindWithTag(Tags::Player);
        if (!_player)
            Engine::Log::Error("Radar: no player node set and none tagged Player; the dots stay put.");
    }
}

void Radar::AddDot(RadarableObject* obj) {
    if (!obj || HasDot(obj)) return;
    _radarableObjects.emplace_back(obj);
}

void Radar::RemoveDot(RadarableObject* obj) {
    // Empty entries go along with the match, so a null argument still sweeps the list.
    std::erase_if(_radarableObjects, [obj](const Engine::Ref<RadarableObject>& r) { return !r || r == obj; });
}

std::size_t Radar::DotCount() const {
    return static_cast<std::size_t>(
        std::count_if(_radarableObjects.begin(), _radarableObjects.end(),
                      [](const Engine::Ref<RadarableObject>& r) { return bool(r); }));
}

bool Radar::HasDot(const RadarableObject* obj) const {
    return obj && std::any_of(_radarableObjects.begin(), _radarableObjects.end(),
                              [obj](const Engine::Ref<RadarableObject>& r) { return r.Get() == obj; });
}

Engine::Vector3 Radar::DotPosition(Engine::Vector3 player, float playerYaw, Engine::Vector3 object,
                                   float range, float usableRadius) {
    const Engine::Vector3 rel = object - player;
    // The distance includes height: an object straight above the player is drawn away from the
    // centre.
    const float d = rel.Magnitude();
    const float rim = std::max(0.0f, usableRadius);
    // A range of 0 or less has no inside: everything sits on the rim.
    const float r = (d > range || range <= 0.0f) ? rim : d * (rim / range);
    // Worked at yaw 0: an object along +z gives 0 - 270 = -270 degrees, so x = 0 and y = r, the
    // top; one along +x gives 90 - 270 = -180, so x = r and y = 0, the right.
    const float a = (std::atan2(rel.x, rel.z) * RadToDeg - 270.0f - playerYaw) * DegToRad;
    return {-r * std::cos(a), r * std::sin(a), rel.z};
}

void Radar::Update() {
    const Engine::Node* player = _player.Get();
    if (!player) return;
    const Engine::Vector3 centre = player->Position();
    const float yaw = player->EulerAngles().y;
    bool gone = false;
    for (const Engine::Ref<RadarableObject>& ref : _radarableObjects) {
        RadarableObject* obj = ref.Get();
        if (!obj) {
            gone = true;
            continue;
        }
        // Keeps the whole dot inside the disc: with half-heights of 100 and 5, dot centres stop at
        // 95.
        const float usable = _radarImageHalfHeight - obj->ImageHalfHeight();
        obj->SetLocalPosition(DotPosition(centre, yaw, obj->GetNode().Position(), _radarRadius, usable));
    }
    // Erasing inside the loop would invalidate its iterators, hence the flag and this second pass.
    if (gone) std::erase_if(_radarableObjects, [](const Engine::Ref<RadarableObject>& r) { return !r; });
}

}  // namespace Harnvik
