#pragma once

// The player yard with what the weapon side shows: an ammunition counter, the crosshair's two
// images and a target box in front of the camera whose tag a test chooses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/IScopeNotifier.h"
#include "game/input/InputController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/game/player/PlayerYardFixture.h"

namespace HarnvikTest {

/// Writes a field of a designer record held by a component (`record` is the component's field).
template <class M>
void SetRecordField(Engine::Component& component, const char* record, const char* name, M value) {
    const Engine::FieldInfo* outer = component.Type().FindField(record);
    ASSERT_NE(outer, nullptr) << record;
    ASSERT_NE(outer->record, nullptr) << record;
    const Engine::FieldInfo* inner = outer->record->FindField(name);
    ASSERT_NE(inner, nullptr) << name;
    void* recordAddress = outer->address(dynamic_cast<void*>(&component));
    *static_cast<M*>(inner->address(recordAddress)) = std::move(value);
}

/// A scope observer that writes what it was told, and the player's scope flag at that moment.
class ScopeLog : public Harnvik::IScopeNotifier {
public:
    explicit ScopeLog(std::string name, std::vector<std::string>& log,
                      const Harnvik::PlayerBehaviour* player = nullptr)
        : _name(std::move(name)), _log(log), _player(player) {}
    void ScopeActive() override { Write("on"); }
    void ScopeDisactivate() override { Write("off"); }

private:
    void Write(const char* what) {
        std::string line = _name + " " + what;
        if (_player) line += _player->IsScoping() ? " scoping" : " closed";
        _log.push_back(line);
    }
    std::string _name;
    std::vector<std::string>& _log;
    const Harnvik::PlayerBehaviour* _player;
};

class AimYard : public PlayerYard {
protected:
    /// The camera looks along +z from (0.5, 1.6, -3): the target box stands on that line.
    void BuildAim(const std::string& extra = "") {
        Build(R"(,
          { "name": "Target", "position": [0.5, 1.6, 8], "components": [{ "type": "BoxCollider", "size": [2, 2, 0.5] }] },
          { "name": "Canvas", "components": [{ "type": "Canvas" }], "children": [
            { "name": "Counter", "components": [{ "type": "RectTransform" }, { "type": "Text" }] },
            { "name": "Crosshair", "components": [{ "type": "RectTransform" },
                { "type": "PlayerAim", "_peacefulAim": "Peaceful", "_enemyAim": "Enemy" }],
              "children": [
                { "name": "Peaceful", "components": [{ "type": "RectTransform" }, { "type": "Image" }] },
                { "name": "Enemy", "components": [{ "type": "RectTransform" }, { "type": "Image" }] }] }] }
          )" + extra);
        target = root->FindChild("Target");
        counter = root->FindChild("Canvas/Counter")->GetComponent<Engine::Text>();
        peaceful = root->FindChild("Canvas/Crosshair/Peaceful")->GetComponent<Engine::Image>();
        enemy = root->FindChild("Canvas/Crosshair/Enemy")->GetComponent<Engine::Image>();
        pistol = Part("Pistol")->GetComponent<Harnvik::PlayerWeapon>();
        input = root->FindChild("InputController")->GetComponent<Harnvik::InputController>();
        source = playerNode->GetComponent<Engine::AudioSource>();
        ASSERT_TRUE(target && counter && peaceful && enemy && pistol && input && source);
        SetRecordField(*player, "_weaponSettings", "_bulletCountText", Engine::Ref<Engine::Text>(counter));
    }

    /// Path of the clip the player's own source last played ("" when none).
    std::string LastSound() const { return source->clip ? source->clip->Path() : std::string(); }
    /// Presses and releases a key over two frames, then steps `after` more frames.
    void Tap(const std::string& key, int after = 2) {
        Replay("F 1 key down " + key + "\nF 2 key up " + key + "\n");
        Steps(2 + after);
    }
    /// The grenades in the world (held or thrown).
    std::vector<Engine::Node*> Grenades() const {
        std::vector<Engine::Node*> found;
        for (Engine::Rigidbody* body : world.FindComponents<Engine::Rigidbody>())
            if (body->GetNode().Name() == "Grenade") found.push_back(&body->GetNode());
        return found;
    }

    Engine::Node* target = nullptr;
    Engine::Text* counter = nullptr;
    Engine::Image* peaceful = nullptr;
    Engine::Image* enemy = nullptr;
    Harnvik::PlayerWeapon* pistol = nullptr;
    Harnvik::InputController* input = nullptr;
    Engine::AudioSource* source = nullptr;
};

}  // namespace HarnvikTest
