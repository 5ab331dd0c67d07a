/*
 * Sets up a level button from its node's name and the stored unlocked level, and starts that level
 * when pressed. Start reads the level piece, attaches the press handler, fills in the number and
 * settles the lock state; StartLevel later hands the same piece, still as text, to the level
 * select manager.
 */
#include "game/menus/LockUnlockButton.h"

#include <charconv>
#include <string_view>

#include "game/menus/levelselectmanager.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

// "Level#12" gives "Level" and "12". A name without '#' comes back as one piece, which is why
// callers check for at least two; a '#' at the end adds an empty piece.
std::vector<std::string> SplitAtHash(const std::string& name) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (;;) {
        const std::size_t hash = name.find('#', from);
        pieces.push_back(name.substr(from, hash == std::string::npos ? std::string::npos : hash - from));
        if (hash == std::string::npos) return pieces;
        from = hash + 1;
    }
}

/// The whole text as a decimal integer; false for anything else ("", "9a", " 9").
bool ToInt(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars stops at the first character that is not a digit, so "9a" yields 9 with ptr short
    // of the end. The second test turns that into a failure.
    return ec == std::errc() && ptr == end;
}

}  // namespace

void LockUnlockButton::Reflect(Engine::TypeBuilder<LockUnlockButton>& t) {
    t.Field("companentLists", &LockUnlockButton::companentLists).State("Level", &LockUnlockButton::Level);
}

void LockUnlockButton::Start() {
    Engine::Node& node = GetNode();
    Engine::Button* button = node.GetComponent<Engine::Button>();
    const auto images = node.GetComponentsInChildren<Engine::Image>(true);
    const auto texts = node.GetComponentsInChildren<Engine::Text>(true);
    const auto pieces = SplitAtHash(node.Name());
    if (pieces.size() >= 2) {
        _level = pieces[1];
        // Attached before the image check below, so a button with fewer than two images still
        // starts its level.
        if (button) button->AddOnClickListener([this] { StartLevel(); });
    }
    if (images.size() < 2) return;

    std::string unlocked = Engine::PlayerPrefs::GetString("UnlockedLevel");
    // With nothing stored, level 1 is opened and written back, so later reads find a value.
    if (unlocked.empty()) {
        unlocked = "1";
        Engine::PlayerPrefs::SetString("UnlockedLevel", unlocked);
    }
    if (pieces.size() < 2) return;
    if (!texts.empty()) texts[0]->text = pieces[1];

    // Numbers, not text: an unlocked 9 opens 1 to 9, not 10 to 19.
    int level = 0;
    int highest = 0;
    // If either text is not a whole number, the button and the lock icon stay as the scene set
    // them.
    if (!ToInt(pieces[1], level) || !ToInt(unlocked, highest)) return;
    if (highest < level) {
        if (button) button->interactable = false;
    } else {
        // The second image found is the lock icon, hence the check for two images above.
        images[1]->SetEnabled(false);
    }
}

void LockUnlockButton::StartLevel() {
    if (auto* select = Engine::World::Current().FindComponent<levelselectmanager>()) select->StarGame(_level);
}
