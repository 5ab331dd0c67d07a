/*
 * Loads JSON scenes through ContentLoader and checks both outcomes: a faulty scene is refused
 * whole with one exact error line, and a good one arrives with its values, references and
 * templates in place. The faults are a table of scene texts run through one loop, while the
 * GoodScene tests each load the same level into a fresh fixture and inspect the live nodes.
 * LoadSceneFromString returns a scene apart from the world, whereas LoadNow goes through the
 * installed scene loader and changes the world. The layer resolver and the awake counter are
 * shared between tests, so they are reset where they matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Mathf.h"
#include "tests/platform/content/ContentTestTypes.h"

using namespace Engine;
using namespace ContentTest;

namespace {

/// A scene whose one root "Level" holds the given child nodes.
std::string InLevel(const std::string& children) {
    // The text is pasted in unchecked, so a caller may pass broken JSON or several nodes parted by
    // commas. Nodes given here have paths that start with "Level/", as the expected messages show.
    return R"({"nodes": [{"name": "Level", "children": [)" + children + "]}]}";
}

// One faulty scene and its message. The message is compared in full, so a change of wording in the
// loader must be repeated here.
struct BrokenCase {
    const char* what;
    std::string text;
    std::string error;  // the whole line after "Content: scenes/bad.json: "
};

// Messages lead from the outside in: node path, component, field. A node whose name was refused
// appears as "?", a component without a type by its place counted from one (#1), and a list
// element by its index from zero, so route[1] is the second. A fault inside a template keeps its
// own message behind the template's file name, and nested templates add one such prefix for each
// level, as the cycle row shows.
const std::vector<BrokenCase>& BrokenCases() {
    // Built on the first call and kept, so the returned reference stays valid. Number rows sit
    // just past a type's limit: 3000000000 exceeds the 32-bit maximum of 2147483647, 1e39 exceeds
    // the largest float of about 3.4e38, and layer 32 is one above the top layer. The "Water" row
    // relies on no layer resolver being installed. Reference paths are relative to the node that
    // holds them: "." is that node, ".." its parent, and a leading slash starts at the scene's
    // roots.
    static const std::vector<BrokenCase> cases = {
        {"bad JSON", R"({"nodes": [ {"name": "Level",, } ]})",
         "not valid JSON: parse error at line 1, column 30: syntax error while parsing object key - "
         "unexpected ','; "
         "expected string literal"},
        {"not a scene", "[]", R"(expected {"nodes": [...]}, got [])"},
        {"unknown top-level key", R"({"nodes": [], "lights": 1})", "field 'lights': unknown key"},
        {"unknown node key", InLevel(R"({"name": "Crate", "childs": []})"),
         "node 'Level/Crate' field 'childs': unknown key"},
        {"short position", InLevel(R"({"name": "Crate", "position": [1, 2]})"),
         "node 'Level/Crate' field 'position': expected [x,y,z], got [1,2]"},
        {"unknown layer name", InLevel(R"({"name": "Crate", "layer": "Water"})"),
         R"(node 'Level/Crate' field 'layer': expected a layer 0..31 or a layer name, got "Water")"},
        {"layer out of range", InLevel(R"({"name": "Crate", "layer": 32})"),
         "node 'Level/Crate' field 'layer': expected a layer 0..31 or a layer name, got 32"},
        {"active not a bool", InLevel(R"({"name": "Crate", "active": "yes"})"),
         R"(node 'Level/Crate' field 'active': expected true or false, got "yes")"},
        {"name with a slash", InLevel(R"({"name": "a/b"})"),
         R"(node 'Level/?' field 'name': expected a name without '/', got "a/b")"},
        {"unknown component type", InLevel(R"({"name": "Crate", "components": [{"type": "Teapot"}]})"),
         "node 'Level/Crate' component 'Teapot': unknown component type"},
        {"component without type", InLevel(R"({"name": "Crate", "components": [{"mass": 1}]})"),
         "node 'Level/Crate' component #1 field 'type': expected a component type name, got nothing"},
        {"unknown field", InLevel(R"({"name": "Crate", "components": [{"type": "TestCrate", "sise": 1}]})"),
         "node 'Level/Crate' component 'TestCrate' field 'sise': unknown field"},
        {"vector given a word",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestCrate", "size": "big"}]})"),
         R"(node 'Level/Crate' component 'TestCrate' field 'size': expected [x,y,z], got "big")"},
        {"int given a fraction",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestCrate", "count": 1.5}]})"),
         "node 'Level/Crate' component 'TestCrate' field 'count': expected an integer, got 1.5"},
        {"int too large",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestCrate", "count": 3000000000}]})"),
         "node 'Level/Crate' component 'TestCrate' field 'count': expected an integer that fits in 32 bits, "
         "got "
         "3000000000"},
        {"float out of range",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestCrate", "mass": 1e39}]})"),
         "node 'Level/Crate' component 'TestCrate' field 'mass': expected a number, got 1e+39"},
        {"bool given a number",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestCrate", "breakable": 1}]})"),
         "node 'Level/Crate' component 'TestCrate' field 'breakable': expected true or false, got 1"},
        {"unknown enum name",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestCrate", "mood": "Sleepy"}]})"),
         R"(node 'Level/Crate' component 'TestCrate' field 'mood': expected one of Calm, Alert, Angry, got "Sleepy")"},
        {"enum number without a name",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestCrate", "mood": 7}]})"),
         "node 'Level/Crate' component 'TestCrate' field 'mood': expected one of Calm, Alert, Angry, got 7"},
        {"short hex colour",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestCrate", "tint": "#12345"}]})"),
         R"(node 'Level/Crate' component 'TestCrate' field 'tint': expected [r,g,b] or [r,g,b,a] or "#RRGGBB" or )"
         R"("#RRGGBBAA", got "#12345")"},
        {"state value set",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestCrate", "validated": 2}]})"),
         "node 'Level/Crate' component 'TestCrate' field 'validated': state, not a designer field"},
        {"enabled not a bool",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestCrate", "enabled": "no"}]})"),
         R"(node 'Level/Crate' component 'TestCrate' field 'enabled': expected true or false, got "no")"},
        {"dangling node reference",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestSwitch", "target": "Gate"}]})"),
         "node 'Level/Crate' component 'TestSwitch' field 'target': no node at 'Gate'"},
        {"reference above the root",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestSwitch", "target": "../../.."}]})"),
         "node 'Level/Crate' component 'TestSwitch' field 'target': no node at '../../..'"},
        {"dangling reference in a list of records",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestSwitch",
                     "route": [{"look": "."}, {"look": "/Level/Nowhere"}]}]})"),
         "node 'Level/Crate' component 'TestSwitch' field 'route[1].look': no node at '/Level/Nowhere'"},
        {"unknown record field",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestSwitch", "home": {"speed": 2}}]})"),
         "node 'Level/Crate' component 'TestSwitch' field 'home.speed': unknown field"},
        {"list given a number",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestSwitch", "codes": 3}]})"),
         "node 'Level/Crate' component 'TestSwitch' field 'codes': expected an array, got 3"},
        {"wrong list element",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestSwitch", "codes": [1, "x"]}]})"),
         R"(node 'Level/Crate' component 'TestSwitch' field 'codes[1]': expected an integer, got "x")"},
        {"component reference of the wrong type",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestSwitch",
                     "crate": {"node": ".", "type": "TestSwitch"}}]})"),
         "node 'Level/Crate' component 'TestSwitch' field 'crate': component 'TestSwitch' on 'Level/Crate' "
         "is not a "
         "ContentTest::TestCrate"},
        {"component reference to a node without one",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestSwitch", "victim": "/Level"}]})"),
         "node 'Level/Crate' component 'TestSwitch' field 'victim': node 'Level' has no component that is a "
         "ContentTest::IDamageable"},
        {"component reference naming a missing component",
         InLevel(R"({"name": "Crate", "components": [{"type": "TestSwitch",
                     "victim": {"node": ".", "type": "TestHealth"}}]})"),
         "node 'Level/Crate' component 'TestSwitch' field 'victim': node 'Level/Crate' has no component "
         "'TestHealth'"},
        {"component reference naming an unknown type",
         InLevel(
             R"({"name": "Crate", "components": [{"type": "TestSwitch", "crate": {"node": ".", "type": "Box"}}]})"),
         "node 'Level/Crate' component 'TestSwitch' field 'crate': unknown component type 'Box'"},
        {"asset that cannot be loaded",
         InLevel(
             R"({"name": "Crate", "components": [{"type": "TestSpeaker", "clip": "sounds/missing.wav"}]})"),
         "node 'Level/Crate' component 'TestSpeaker' field 'clip': cannot load 'sounds/missing.wav' "
         "(TestSound: no "
         "file at 'sounds/missing.wav')"},
        {"missing template", InLevel(R"({"name": "Guard", "template": "templates/nope.json"})"),
         "node 'Level/Guard' field 'template': templates/nope.json: no such template file"},
        {"broken template", InLevel(R"({"name": "Guard", "template": "templates/broken.json"})"),
         R"(node 'Level/Guard' field 'template': templates/broken.json: node 'Broken/Arm' component 'TestCrate' )"
         R"(field 'mass': expected a number, got "heavy")"},
        {"template cycle", InLevel(R"({"name": "Loop", "template": "templates/loop_a.json"})"),
         "node 'Level/Loop' field 'template': templates/loop_a.json: node 'LoopA/B' field 'template': "
         "templates/loop_b.json: node 'LoopB/A' field 'template': template cycle: templates/loop_a.json -> "
         "templates/loop_b.json -> templates/loop_a.json"},
        {"override of a component the template lacks",
         InLevel(
             R"({"name": "Guard", "template": "templates/soldier.json", "overrides": {"TestCrate": {"mass": 1}}})"),
         "node 'Level/Guard' component 'TestCrate': the template's root has no such component"},
        {"override with a wrong value", InLevel(R"({"name": "Guard", "template": "templates/soldier.json",
                     "overrides": {"TestHealth": {"maxHealth": "lots"}}})"),
         R"(node 'Level/Guard' component 'TestHealth' field 'maxHealth': expected an integer, got "lots")"},
        {"overrides without a template", InLevel(R"({"name": "Crate", "overrides": {}})"),
         R"(node 'Level/Crate' field 'overrides': only a node with a "template" has overrides)"},
        {"template field naming a missing template",
         InLevel(
             R"({"name": "Crate", "components": [{"type": "TestSwitch", "spawn": "templates/nope.json"}]})"),
         "node 'Level/Crate' component 'TestSwitch' field 'spawn': templates/nope.json: no such template "
         "file"},
    };
    return cases;
}

class BrokenContent : public ContentFixture {};

}  // namespace

// Runs the whole table against one world. Comparing the full list of errors also catches a fault
// that is reported twice or that sets off a second message.
TEST_F(BrokenContent, EachFaultIsOneLineNamingFileNodeAndFieldAndTheSceneIsRefused) {
    for (const BrokenCase& c : BrokenCases()) {
        SCOPED_TRACE(c.what);
        // The counter is global and would otherwise still hold wakes from an earlier case or test.
        g_awakes = 0;
        // A new capture for each case, so that its list holds the lines of this load alone.
        LogCapture capture;
        // The path is just the name used in messages; the content comes from the text.
        auto scene = ContentLoader::LoadSceneFromString(c.text, "scenes/bad.json");
        EXPECT_FALSE(scene.has_value());
        EXPECT_EQ(capture.Errors(), std::vector<std::string>{"Content: scenes/bad.json: " + c.error});
        EXPECT_EQ(g_awakes, 0);  // nothing that was built woke
    }
    // Checked once after the loop: no refused scene may have left a root in the world.
    EXPECT_TRUE(world.Roots().empty());
}

TEST_F(BrokenContent, RefusedSceneLeavesTheCurrentSceneAlone) {
    InstallSceneLoader(world.Scenes());
    // An ASSERT, because the comparisons below mean nothing unless a level is really loaded.
    ASSERT_TRUE(world.Scenes().LoadNow("good_level"));
    // Both counts are taken after the good load. A refused scene that woke or added even one
    // component would change them.
    const int awakes = g_awakes;
    const std::size_t components = world.ComponentCount();
    {
        LogCapture capture;
        // LoadNow reports the refusal by its return value, and the log holds the one line that
        // says why.
        EXPECT_FALSE(world.Scenes().LoadNow("refused"));
        EXPECT_EQ(
            capture.Errors(),
            std::vector<std::string>{R"(Content: scenes/refused.json: node 'Broken' component 'TestCrate' )"
                                     R"(field 'size': expected [x,y,z], got "big")"});
    }
    // A frame passes first, so that work put off to the next step, such as a late removal of the
    // old level, would show in the checks below.
    world.Step(1.0 / 60.0);
    EXPECT_NE(world.FindNode("Level/Crate"), nullptr);
    // The crate must still be found and this node must not be: the old scene stays and nothing of
    // the refused one slips in beside it.
    EXPECT_EQ(world.FindNode("Half"), nullptr);
    EXPECT_EQ(g_awakes, awakes);
    EXPECT_EQ(world.ComponentCount(), components);
}

TEST_F(BrokenContent, MissingSceneAndDeepNestingAreRefusedToo) {
    {
        LogCapture capture;
        EXPECT_FALSE(ContentLoader::LoadScene("nowhere").has_value());
        // An ASSERT, since the next line reads element 0 and an empty list would be read out of
        // bounds.
        ASSERT_EQ(capture.Errors().size(), 1u);
        // Finding the text at position 0 makes this a prefix test, so the loader may add further
        // details after "no such scene".
        EXPECT_EQ(capture.Errors()[0].rfind("Content: scenes/nowhere.json: no such scene", 0), 0u);
    }
    std::string deep = R"({"name": "N"})";
    // Each pass wraps the text in one more parent, with the opening part put in front and the
    // closing part at the end. 300 passes around the innermost node give 301 levels, well over the
    // limit of 256, so the loader must stop by its own count and not by exhausting the stack.
    for (int i = 0; i < 300; ++i) deep.insert(0, R"({"name": "N", "children": [)").append("]}");
    LogCapture capture;
    EXPECT_FALSE(ContentLoader::LoadSceneFromString(R"({"nodes": [)" + deep + "]}", "scenes/deep.json"));
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("nested deeper than 256 levels"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
namespace {
// Starts each test with the good level loaded and awake in the fixture's world.
class GoodScene : public ContentFixture {
protected:
    void SetUp() override {
        // The base class goes first, because the steps after it work on the world it looks after.
        ContentFixture::SetUp();
        // Must precede LoadNow, which needs the installed loader to turn a scene name into
        // content. If the load fails, the ASSERT in SetUp keeps the test body from running on an
        // empty world.
        InstallSceneLoader(world.Scenes());
        // The file is good_level.json: the name matches without regard to case.
        ASSERT_TRUE(world.Scenes().LoadNow("Good_LEVEL"));
    }
    /// A node by path, inactive ones too (FindNode only finds active ones); fails the test if absent.
    Node* Find(std::string_view path) {
        // Splits at the first slash only: "Level/Hidden/Inner" looks for the root "Level" and
        // hands "Hidden/Inner" to FindChild. With no slash, substr takes the whole path as the
        // root's name and the root itself is the answer. If two roots shared a name, the first
        // would win.
        const auto slash = path.find('/');
        for (const auto& root : world.Roots())
            if (root->Name() == path.substr(0, slash))
                return Must(slash == std::string_view::npos ? root.get()
                                                            : root->FindChild(path.substr(slash + 1)));
        // The type is spelled out because a bare nullptr gives the template nothing to deduce it
        // from.
        return Must<Node>(nullptr);
    }
};

// Compares part by part with a small tolerance, since positions and scales that went through a
// parent's rotation are seldom exact in floating point.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
}  // namespace

TEST_F(GoodScene, NodesKeepNamesTagsLayersActivityAndPlacement) {
    Node* level = Find("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Tag(), "Respawn");
    EXPECT_EQ(level->Layer(), 3);
    // An ASSERT, because the child at index 3 is read below. Child order follows the scene, with
    // Crate first and Switch last.
    ASSERT_EQ(level->ChildCount(), 4);
    EXPECT_EQ(level->GetChild(0)->Name(), "Crate");
    EXPECT_EQ(level->GetChild(3)->Name(), "Switch");
    // The roots are Level and Sun; what a template brings in hangs under the node that names it
    // and adds no root.
    EXPECT_EQ(world.Roots().size(), 2u);

    Node* crate = Find("Level/Crate");
    // The parent is on layer 3 and its child on layer 0, so a layer is not handed down the tree.
    EXPECT_EQ(crate->Layer(), 0);
    ExpectNear(crate->Position(), {3, 0, 0});  // (0,0,2) turned 90° right around Level at (1,0,0)
    // The scale in world terms, with the parents' scales included.
    ExpectNear(crate->LossyScale(), {2, 2, 2});
    EXPECT_NEAR(Find("Sun")->EulerAngles().x, 50.0f, 1e-3f);
    EXPECT_NEAR(Find("Sun")->EulerAngles().y, 330.0f, 1e-3f);

    // Inner keeps its own flag set and is inactive only through its parent. That is why Find,
    // which walks the tree, reaches it while FindNode returns null.
    EXPECT_FALSE(Find("Level/Hidden")->ActiveSelf());
    EXPECT_TRUE(Find("Level/Hidden/Inner")->ActiveSelf());
    EXPECT_FALSE(Find("Level/Hidden/Inner")->ActiveInHierarchy());
    EXPECT_EQ(world.FindNode("Level/Hidden/Inner"), nullptr);
}

TEST_F(GoodScene, DesignerValuesOfEveryKindAreSetBeforeTheDesignerCheckAndWake) {
    auto* crate = Find("Level/Crate")->GetComponent<TestCrate>();
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->breakable);
    EXPECT_EQ(crate->count, 3);
    EXPECT_FLOAT_EQ(crate->mass, 2.0f);
    EXPECT_EQ(crate->label, "ammo");
    EXPECT_FLOAT_EQ(crate->uv.x, 0.5f);
    EXPECT_FLOAT_EQ(crate->uv.y, 0.25f);
    ExpectNear(crate->size, {1, 2, 3});
    EXPECT_FLOAT_EQ(crate->tint.r, 1.0f);
    // A colour byte is divided by 255, not 256: 128 becomes about 0.50196 where 256 would give
    // 0.5, a gap far wider than the tolerance.
    EXPECT_NEAR(crate->tint.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(crate->tint.b, 0.0f);
    EXPECT_NEAR(crate->tint.a, 128.0f / 255.0f, 1e-6f);
    // Compared as an angle because a quaternion and its negative describe the same rotation, so
    // comparing the four parts could fail on a correct result.
    EXPECT_NEAR(crate->spin.EulerAngles().y, 45.0f, 1e-3f);
    EXPECT_EQ(crate->mood, Mood::Angry);
    EXPECT_EQ(crate->validated, 1);
    EXPECT_EQ(crate->validatedAtAwake, 1);  // the check ran on the detached tree, before it woke
}

TEST_F(GoodScene, ReferencesRecordsAndListsPointIntoTheLoadedScene) {
    Node* level = Find("Level");
    auto* sw = Find("Level/Switch")->GetComponent<TestSwitch>();
    ASSERT_NE(sw, nullptr);
    // Switched off by the scene, yet its references are filled in like those of an enabled
    // component.
    EXPECT_FALSE(sw->Enabled());
    // A reference may lead to an inactive node; resolving it cannot depend on a search that skips
    // those.
    EXPECT_EQ(sw->target.Get(), Find("Level/Hidden/Inner"));
    // References had to be resolved before the designer check ran, or the check would have found
    // this one empty.
    EXPECT_TRUE(sw->targetAtValidate);
    EXPECT_EQ(sw->crate.Get(), Find("Level/Crate")->GetComponent<TestCrate>());
    // The cast puts both sides in the interface's type. With several base classes the interface
    // part of an object can have another address than the object itself.
    EXPECT_EQ(sw->victim.Get(), static_cast<IDamageable*>(Find("Level/Guard")->GetComponent<TestHealth>()));

    ExpectNear(sw->home.point, {1, 2, 3});
    EXPECT_FLOAT_EQ(sw->home.wait, 0.5f);
    // A path inside a record starts from the node that holds the component, so a record can refer
    // to its own node.
    EXPECT_EQ(sw->home.look.Get(), Find("Level/Switch"));
    ASSERT_EQ(sw->route.size(), 2u);
    EXPECT_EQ(sw->route[0].look.Get(), Find("Level/Crate"));
    EXPECT_FLOAT_EQ(sw->route[1].wait, 2.0f);
    // A reference left out of a record stays empty and tests false; it is not reported as
    // dangling.
    EXPECT_FALSE(sw->route[1].look);
    EXPECT_EQ(sw->codes, (std::vector<int>{4, 5, 6}));
    ASSERT_EQ(sw->lamps.size(), 2u);
    EXPECT_EQ(sw->lamps[0].Get(), Find("Sun"));
    // This node comes out of the guard's template, so the scene's references must be resolved
    // after templates are expanded.
    EXPECT_EQ(sw->lamps[1].Get(), Find("Level/Guard/Head"));
    ASSERT_NE(sw->spawn, nullptr);
    // Same pointer, not just equal content: loading the path again must give the object the field
    // already holds. The clip below is checked the same way.
    EXPECT_EQ(sw->spawn, Assets::Load<Prefab>("templates/bullet.json"));
    auto* speaker = Must(Find("Sun")->GetComponent<TestSpeaker>());
    EXPECT_EQ(speaker->clip, Assets::Load<TestSound>("sounds/beep.wav"));
    EXPECT_EQ(level, Find("Level"));
}

TEST_F(GoodScene, TemplateIsExpandedInPlaceWithItsOverrides) {
    Node* guard = Find("Level/Guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->Tag(), "Boss");  // overridden
    EXPECT_EQ(guard->Layer(), 8);     // from the template
    ExpectNear(guard->LocalPosition(), {5, 0, 5});
    ASSERT_EQ(guard->ChildCount(), 3);  // Gun and Head from the template, then the scene's Badge
    EXPECT_EQ(guard->GetChild(2)->Name(), "Badge");

    auto* health = guard->GetComponent<TestHealth>();
    ASSERT_NE(health, nullptr);
    // The scene's override must be in place before the designer check, because the next value is
    // set from it. Applied later, maxHealth would be 50 while health kept a figure based on the
    // template.
    EXPECT_EQ(health->maxHealth, 50);
    EXPECT_EQ(health->health, 50);  // the designer check saw the overridden value

    // The template's own references were resolved against the template: they land in this copy.
    auto* gun = Find("Level/Guard/Gun")->GetComponent<TestSwitch>();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->target.Get(), Find("Level/Guard/Head"));
    // The same interface cast as for the switch, here for a reference to the guard's own root.
    EXPECT_EQ(gun->victim.Get(), static_cast<IDamageable*>(health));
    ASSERT_EQ(gun->lamps.size(), 2u);
    EXPECT_EQ(gun->lamps[0].Get(), Find("Level/Guard/Gun"));
    // A search by tag finds the node under its overridden tag.
    EXPECT_EQ(world.FindWithTag("Boss"), guard);
}

// A resolver maps a name to a layer number and answers -1 for a name it does not know.
TEST_F(GoodScene, LayerNamesGoThroughTheInstalledResolver) {
    ContentLoader::SetLayerResolver([](std::string_view name) { return name == "Water" ? 4 : -1; });
    // The scene is read straight from the returned value and never put into the world, so nothing
    // in it needs to wake.
    auto scene = ContentLoader::LoadSceneFromString(R"({"nodes": [{"name": "Lake", "layer": "Water"}]})",
                                                    "scenes/lake.json");
    // The resolver is global, so it is taken out before the checks. Left in place it would make
    // the final lookup return 4 and would let "Water" through in the table of broken scenes.
    ContentLoader::SetLayerResolver(nullptr);
    // If the load failed, -1 stands in for the layer and the check fails cleanly instead of
    // reading an empty optional.
    EXPECT_EQ(scene ? scene->roots[0]->Layer() : -1, 4);
    // "Default" is layer 0 even with no resolver installed, while other names, such as the one
    // below, then come back as -1.
    EXPECT_EQ(ContentLoader::ResolveLayer("Default"), 0);
    EXPECT_EQ(ContentLoader::ResolveLayer("Water"), -1);
}
