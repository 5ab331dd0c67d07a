// The bindings record and its file: names, conflicts, a round trip of every slot, bad entries
// and a corrupt file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/input/BindingsStore.h"
#include "platform/core/Log.h"
#include "tests/support/TempDataFolder.h"

using namespace Harnvik;
using Engine::KeyCode;
namespace fs = std::filesystem;

namespace {
// The store is reached through static calls, so its state would outlive a test; the reset in
// TearDown keeps one test's bindings out of the next. The temporary data folder likewise gives
// each test a place without an older file.
class Bindings : public ::testing::Test {
protected:
    void TearDown() override { BindingsStore::ResetForTests(); }
    // Binary mode keeps the bytes exactly as given, which the corrupt file test relies on when it
    // compares them. The unnamed stream closes at the end of the statement, so the text is on disk
    // before Load runs.
    void Write(const std::string& text) {
        std::ofstream(BindingsStore::FilePath(), std::ios::binary) << text;
    }
    TestSupport::TempDataFolder data;
};

InputBinding Key(KeyCode key) { return InputBinding::Key(key); }
}  // namespace

TEST(InputBindingNames, PrintedNamesReadBackAndOthersAreRefused) {
    using Engine::PadButton;
    // KeyCode::None and PadButton::Count stand for no key and no pad button. The empty name is a
    // known one and means unbound, shown as "-". The refused rows leave the last three fields out,
    // as the loop never reads them.
    const struct {
        const char* name;
        bool known;
        KeyCode key;
        PadButton pad;
        const char* label;
    } cases[] = {
        {"W", true, KeyCode::W, PadButton::Count, "W"},
        {"LeftShift", true, KeyCode::LeftShift, PadButton::Count, "Left Shift"},
        {"Mouse1", true, KeyCode::Mouse1, PadButton::Count, "Right Mouse"},
        {"Pad:A", true, KeyCode::None, PadButton::A, "Pad A"},
        {"Pad:RightTrigger", true, KeyCode::None, PadButton::RightTrigger, "Pad RT"},
        {"", true, KeyCode::None, PadButton::Count, "-"},
        {"w", false},
        {"Left Shift", false},
        {"Pad:Z", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto binding = InputBinding::FromName(c.name);
        ASSERT_EQ(binding.has_value(), c.known);
        if (!binding) continue;
        EXPECT_EQ(binding->BoundKey(), c.key);
        EXPECT_EQ(binding->BoundPadButton(), c.pad);
        EXPECT_EQ(binding->Name(), c.name);
        EXPECT_EQ(binding->Label(), c.label);
    }
}

TEST(KeyBindingsConflicts, OnlyAnotherActionsBindingIsAConflict) {
    KeyBindings b;
    // The defaults must be free of conflicts first, or the clashes set up below could be reported
    // at some other place.
    for (std::size_t i = 0; i < KeyBindings::kActions; ++i) {
        const auto action = static_cast<BindingAction>(i);
        for (int slot = 0; slot < KeyBindings::kSlots; ++slot)
            EXPECT_FALSE(b.ConflictOf(action, b.Get(action, slot))) << "defaults clash at " << i;
    }
    // Set accepts a key that is already taken, here Reload's default R; finding the clash is left
    // to ConflictOf. The same pair is then looked up from both sides, and each action is told the
    // other's place.
    b.Set(BindingAction::Jump, 1, Key(KeyCode::R));
    const auto clash = b.ConflictOf(BindingAction::Jump, Key(KeyCode::R));
    ASSERT_TRUE(clash);
    EXPECT_EQ(*clash, (KeyBindings::Place{BindingAction::Reload, 0}));
    EXPECT_EQ(b.ConflictOf(BindingAction::Reload, Key(KeyCode::R)),
              (KeyBindings::Place{BindingAction::Jump, 1}));
    // Space now sits in both of Jump's slots. ConflictOf leaves out the action it is asked for, so
    // this is no conflict.
    b.Set(BindingAction::Jump, 1, Key(KeyCode::Space));  // its own first slot
    EXPECT_FALSE(b.ConflictOf(BindingAction::Jump, Key(KeyCode::Space)));
    EXPECT_FALSE(b.ConflictOf(BindingAction::Jump, InputBinding{}));
    // On foot and driving never meet: the car's brake may share a key with crouching, not with use.
    EXPECT_FALSE(b.ConflictOf(BindingAction::Brake, Key(KeyCode::C)));
    EXPECT_EQ(b.ConflictOf(BindingAction::Brake, Key(KeyCode::F)),
              (KeyBindings::Place{BindingAction::Use, 0}));
    EXPECT_EQ(b.ConflictOf(BindingAction::Crouch, InputBinding::Pad(Engine::PadButton::Y)),
              (KeyBindings::Place{BindingAction::Use, 1}));
    // Slots count from 0, so index 2 is out of range and reads as an unbound binding.
    EXPECT_EQ(b.Get(BindingAction::Jump, 2), InputBinding{}) << "a slot past the second";
}

TEST_F(Bindings, EverySlotSurvivesASaveAndLoad) {
    EXPECT_EQ(BindingsStore::Load(), BindingsStore::LoadResult::NoFile);
    EXPECT_EQ(BindingsStore::Current(), KeyBindings::Defaults());
    // Every slot gets a binding of its own, empties included, so a slot written into another's
    // entry would show.
    KeyBindings changed;
    // The key codes are handed out by counting up from A: action 0 takes A+0 and A+1, action 1
    // takes A+2 and A+3. Action 3 takes A+6 and an empty second slot, which does not advance the
    // counter, so action 4 starts at A+7.
    int next = static_cast<int>(KeyCode::A);
    for (std::size_t i = 0; i < KeyBindings::kActions; ++i) {
        changed.Set(static_cast<BindingAction>(i), 0, Key(static_cast<KeyCode>(next++)));
        changed.Set(static_cast<BindingAction>(i), 1,
                    i == 3 ? InputBinding{} : Key(static_cast<KeyCode>(next++)));
    }
    // A mouse button and a pad button join the keys, so these kinds of name go through the file
    // too.
    changed.Set(BindingAction::Fire, 1, Key(KeyCode::Mouse2));
    changed.Set(BindingAction::Jump, 1, InputBinding::Pad(Engine::PadButton::DPadUp));
    BindingsStore::Current() = changed;
    ASSERT_TRUE(BindingsStore::Save());
    // Without this reset the comparison below could pass on the record still in memory, even if
    // Load read nothing.
    BindingsStore::ResetForTests();
    EXPECT_EQ(BindingsStore::Load(), BindingsStore::LoadResult::Loaded);
    EXPECT_EQ(BindingsStore::Current(), changed);
}

TEST_F(Bindings, BadEntriesKeepTheirDefaultsInOneLine) {
    // Entry numbers start at 1 while slots start at 0, so "jump.1" is slot 0. An unknown name and
    // a number in place of a string both leave the default standing, whereas an empty string is
    // valid and unbinds the slot.
    Write(R"({"jump.1": "Banana", "reload.1": 5, "use.1": "E", "crouch.1": "", "fire.2": "Mouse2",
              "teleport.1": "T"})");
    Engine::LogCapture capture;
    EXPECT_EQ(BindingsStore::Load(), BindingsStore::LoadResult::Loaded);
    const KeyBindings& b = BindingsStore::Current();
    EXPECT_EQ(b.Get(BindingAction::Jump, 0), Key(KeyCode::Space));
    EXPECT_EQ(b.Get(BindingAction::Reload, 0), Key(KeyCode::R));
    EXPECT_EQ(b.Get(BindingAction::Use, 0), Key(KeyCode::E));
    EXPECT_EQ(b.Get(BindingAction::Crouch, 0), InputBinding{}) << "unbound on purpose";
    EXPECT_EQ(b.Get(BindingAction::Fire, 1), Key(KeyCode::Mouse2));
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("jump.1, reload.1"), std::string::npos) << capture.Errors()[0];
}

TEST_F(Bindings, ACorruptFileGivesTheDefaultsAndIsKeptAside) {
    // The text breaks off after a complete entry, so a loader that kept what it had read so far
    // would leave Jump on J.
    const std::string corrupt = R"({"jump.1": "J", )";
    Write(corrupt);
    // K differs from the default, so the comparison after Load shows that a failed load puts the
    // defaults back and does not keep the bindings in force.
    BindingsStore::Current().Set(BindingAction::Jump, 0, Key(KeyCode::K));
    Engine::LogCapture capture;
    EXPECT_EQ(BindingsStore::Load(), BindingsStore::LoadResult::Failed);
    EXPECT_EQ(BindingsStore::Current(), KeyBindings::Defaults());
    ASSERT_EQ(capture.Errors().size(), 1u);
    // rfind with position 0 tries a match at the start alone, which makes it a prefix test.
    EXPECT_EQ(capture.Errors()[0].rfind("Bindings: ", 0), 0u) << capture.Errors()[0];
    EXPECT_FALSE(fs::exists(BindingsStore::FilePath()));
    int kept = 0;
    // The end of the kept file's name is not fixed here, so the folder is searched by prefix.
    // Exactly one copy must exist, with its bytes unchanged.
    for (const auto& entry : fs::directory_iterator(data.Path())) {
        if (entry.path().filename().string().rfind("bindings.json.corrupt-", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), corrupt);
        ++kept;
    }
    EXPECT_EQ(kept, 1);
}
