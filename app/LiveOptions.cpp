/*
 * Pushes the player's stored options into the running game at the start of each frame. BeginFrame
 * reads OptionsStore afresh each time, so nothing here has to be told of a change. SetFocused only
 * stores a flag, which the next BeginFrame turns into silence or sound.
 */
#include "app/LiveOptions.h"

#include <string>

#include "game/menus/OptionsStore.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Node.h"
#include "platform/ui/Text.h"

namespace Harnvik {
namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

LiveOptions::LiveOptions(Engine::World& world) : _world(world) {}

void LiveOptions::SetFocused(bool focused) { _focused = focused; }

Engine::Color LiveOptions::ParseColour(const std::string& text, float alpha) {
    if (text.size() != 7 || text[0] != '#') return {1.0f, 1.0f, 1.0f, alpha};
    float rgb[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const int hi = HexDigit(text[1 + 2 * i]);
        const int lo = HexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return {1.0f, 1.0f, 1.0f, alpha};
        // Two hex digits span 0 to 255, so FF gives 1.0 and 80 gives 128 / 255, about 0.5.
        rgb[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {rgb[0], rgb[1], rgb[2], alpha};
}

void LiveOptions::BeginFrame() {
    const GameOptions& o = OptionsStore::Current();
    if (auto* audio = _world.GetService<Engine::AudioService>()) {
        audio->SetGroupVolume(Engine::AudioGroup::Effects, static_cast<float>(o.effectsVolume) / 100.0f);
        audio->SetGroupVolume(Engine::AudioGroup::UI, static_cast<float>(o.uiVolume) / 100.0f);
        audio->SetSilenced(!_focused && o.muteOnFocusLoss);
    }
    // A scene without a HUD is looked at again twice a second, not every frame.
    if (!_crosshair && _frames++ % 30 == 0) {
        // The counter moves only while there is no crosshair, so the first look comes at once and
        // the next after 30 frames without one.
        Engine::Node* node = _world.FindNode("Crosshair");
        _crosshair = node ? node->GetComponent<Engine::Text>() : nullptr;
    }
    if (Engine::Text* text = _crosshair.Get()) {
        const Engine::Color c = ParseColour(o.crosshairColour, text->color.a);
        if (c.r != text->color.r || c.g != text->color.g || c.b != text->color.b) text->color = c;
    }
}

}  // namespace Harnvik
