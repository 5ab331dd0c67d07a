/*
 * Soldiers are built from the shipped rig description and checked as soon as they join the world:
 * skeleton, skinned body mesh, sockets and atlas mapping, with a few world steps only where a pose
 * matters. Attaching a node wakes its rig, so its palette, rifle flag and child sockets have to be
 * set while the node is still detached. Faults in content are checked in two ways: a log capture
 * counts the errors a running soldier reports, and the description parser is called directly on
 * broken text and must return null with a message.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/animation/BoneSocket.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "tests/platform/animation/SoldierFixture.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SoldierRigBuild : public SoldierFixture {};

// No world step runs here, so the bones are measured as the rig placed them on waking, before the
// animator has posed them.
TEST_F(SoldierRigBuild, BuildsEveryBoneWithItsMeshPartsAndTheRifleSockets) {
    Animator* a = Soldier(Content("animation/enemy.json"), {2, 0, 1}, 90.0f);
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const auto bone = static_cast<HumanBodyBones>(i);
        Node* n = a->GetBoneTransform(bone);
        ASSERT_NE(n, nullptr) << HumanBoneName(bone);
        EXPECT_EQ(n->Name(), HumanBoneName(bone));
    }
    auto* rig = a->GetNode().GetComponent<SoldierRig>();
    const auto& d = *Assets::Load<SoldierRigDescription>("animation/soldier_rig.json");
    ASSERT_TRUE(rig->WeaponSocket() && rig->Rifle() && rig->SupportGrip());
    // The body is one renderer skinned over the bones and the rifle, every part in its mesh.
    const auto renderers = a->GetNode().GetComponentsInChildren<MeshRenderer>();
    ASSERT_EQ(renderers.size(), 1u);
    const MeshRenderer& body = *renderers[0];
    // Slot i holds human bone i, and one extra slot at the end, index kHumanBoneCount, holds the
    // rifle. The vertex bone indices checked further down rely on this order.
    ASSERT_EQ(body.bones.size(), static_cast<std::size_t>(kHumanBoneCount) + 1);
    for (int i = 0; i < kHumanBoneCount; ++i)
        EXPECT_EQ(body.bones[static_cast<std::size_t>(i)].Get(), rig->Bone(static_cast<HumanBodyBones>(i)));
    EXPECT_EQ(body.bones.back().Get(), rig->Rifle());
    // Each vertex is given in its bone's space: placed by the bones, the body stands on the
    // ground and is as tall as a soldier with a helmet; so does the coarse mesh drawn far away
    // and into the shadow map, with under two thirds of the vertices.
    ASSERT_TRUE(body.lodMesh);
    // Two thirds without division: for a full mesh of 900 vertices, 599 coarse ones give 1797 <
    // 1800 and pass, while 600 give 1800 and fail.
    EXPECT_LT(body.lodMesh->vertices.size() * 3, body.mesh->vertices.size() * 2);
    for (const Mesh* mesh : {body.mesh.get(), body.lodMesh.get()}) {
        // One bone index per vertex. It has to hold before the loop below, which reads both arrays
        // with the same index.
        ASSERT_EQ(mesh->bones.size(), mesh->vertices.size());
        // Both start far outside the body's range, so the first vertex replaces them; a mesh
        // without vertices would keep them and fail the height checks.
        float low = 1e9f;
        float high = -1e9f;
        for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
            const std::uint16_t bone = mesh->bones[i];
            // The bound is inclusive because kHumanBoneCount itself is the rifle's slot. The
            // assert stops the test before a larger index could read past the end of body.bones.
            ASSERT_LE(bone, kHumanBoneCount);
            // The bone's transform takes the vertex to world space, and subtracting the node's
            // height measures it from the soldier's own ground level.
            const float y = body.bones[bone]->TransformPoint(mesh->vertices[i]).y - a->GetNode().Position().y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        EXPECT_NEAR(low, 0.0f, 0.05f);
        EXPECT_GT(high, 1.7f);
        EXPECT_LT(high, 2.0f);
    }
    EXPECT_EQ(rig->Rifle()->Parent(), rig->WeaponSocket());
    EXPECT_TRUE(rig->WeaponSocket()->IsChildOf(*a->GetBoneTransform(HumanBodyBones::RightHand)));
    // At rest the feet stand on the node's origin plane and the head is about 1.7 m up.
    const Vector3 origin = a->GetNode().Position();
    // These are joint positions, not the edges of the mesh: the foot joint sits 8 cm up while the
    // lowest vertex is near 0, and the head joint near 1.6 m while the mesh reaches above 1.7 m.
    EXPECT_NEAR(a->GetBoneTransform(HumanBodyBones::LeftFoot)->Position().y - origin.y, 0.08f, 1e-3f);
    EXPECT_NEAR(a->GetBoneTransform(HumanBodyBones::Head)->Position().y - origin.y, 1.6f, 0.05f);
}

// Content hangs nodes on bones the rig builds only when it wakes: each socket moves under its
// bone keeping its local placement, inactive ones too; a name the rig lacks stays put and says so.
TEST_F(SoldierRigBuild, BoneSocketsRideTheirBonesAndAnUnknownBoneIsReported) {
    // Assembled by hand because Soldier() attaches its node at once, and the sockets must already
    // be children when the rig wakes.
    auto detached = std::make_unique<Node>("Soldier");
    detached->AddComponent<SoldierRig>();
    detached->AddComponent<Animator>()->controller = Content("animation/player.json");
    struct Case {
        const char* name;
        const char* bone;
        bool active;
    };
    // Two sockets share one bone, one of them inactive, and "Tail" names a bone the rig does not
    // have.
    const std::vector<Case> cases = {{"Gun", "WeaponSocket", true},
                                     {"Spare", "WeaponSocket", false},
                                     {"Grenade", "LeftHand", true},
                                     {"Tail", "Tail", true}};
    for (const Case& c : cases) {
        auto child = std::make_unique<Node>(c.name);
        child->SetLocalPosition({0.0f, 0.1f, 0.2f});
        child->AddComponent<BoneSocket>()->bone = c.bone;
        // Switched off before joining the soldier, so the inactive socket has never been active
        // when the rig wakes.
        child->SetActive(c.active);
        detached->AddChild(std::move(child));
    }
    // The capture has to begin before Attach, since the unknown bone is reported while the soldier
    // wakes.
    LogCapture capture;
    Node& soldier = *world.Attach(std::move(detached));
    auto* rig = soldier.GetComponent<SoldierRig>();
    // Searches the whole soldier, inactive nodes included, because the sockets no longer hang
    // directly under it. The cast on the last return gives both returns the type Node*, without
    // which the lambda's return type could not be deduced.
    const auto find = [&](const char* name) {
        for (auto* socket : soldier.GetComponentsInChildren<BoneSocket>(true))
            if (socket->GetNode().Name() == name) return &socket->GetNode();
        return static_cast<Node*>(nullptr);
    };
    EXPECT_EQ(find("Gun")->Parent(), rig->WeaponSocket());
    EXPECT_EQ(find("Spare")->Parent(), rig->WeaponSocket()) << "inactive sockets attach too";
    EXPECT_FALSE(find("Spare")->ActiveSelf());
    EXPECT_EQ(find("Grenade")->Parent(), rig->Bone(HumanBodyBones::LeftHand));
    // The local offset is what survives the change of parent, so the gun's world position follows
    // from the socket it now hangs on.
    EXPECT_EQ(find("Gun")->LocalPosition(), (Vector3{0.0f, 0.1f, 0.2f}));
    EXPECT_EQ(find("Tail")->Parent(), &soldier);
    // Exactly one error also means that the three sockets with known bones, the inactive one among
    // them, logged nothing.
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("'Tail'"), std::string::npos) << capture.Errors()[0];

    // Posed, the socket follows its bone.
    Step(10);
    const Node* hand = rig->Bone(HumanBodyBones::LeftHand);
    EXPECT_LT(Vector3::Distance(find("Grenade")->Position(), hand->TransformPoint({0.0f, 0.1f, 0.2f})),
              1e-4f);
}

TEST_F(SoldierRigBuild, AClipTheRigLacksIsReportedOncePerControllerAndHoldsTheRestPose) {
    const auto controller = Controller(R"({"layers": [{"name": "Base", "states": [
        {"name": "Odd", "clip": "Moonwalk", "length": 1.0}]}]})");
    LogCapture capture;
    Animator* first = Soldier(controller, {0, 0, 0}, 0.0f, false, "First");
    // Shares the first soldier's controller and lacks the same clip, so a report made per animator
    // would give two errors instead of one.
    Soldier(controller, {2, 0, 0}, 0.0f, false, "Second");
    Step(3);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("'Moonwalk'"), std::string::npos) << capture.Errors()[0];
    // Bone rotations in a pose are relative to rest, so holding the rest pose means identity for
    // each of them.
    for (const Quaternion& q : first->LastPose().rotations) EXPECT_EQ(q, Quaternion::Identity());
}

TEST_F(SoldierRigBuild, BrokenDescriptionsAreRefusedWithOneLineNamingTheFault) {
    {
        // The shipped description has to load and hold its expected content before the broken ones
        // are tried.
        const auto d = Assets::Load<SoldierRigDescription>("animation/soldier_rig.json");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->bodies.size(), 12u);
        EXPECT_FALSE(d->parts.empty());
        EXPECT_EQ(d->palettes.size(), 3u);
    }
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each text gets one stage further than the one before: not JSON at all, JSON without bones,
    // then bones with Hips present but Spine absent.
    const std::vector<Case> cases = {
        {"[1, 2", "not valid JSON"},
        {R"({"parts": []})", "needs 'bones'"},
        {R"({"bones": {"Hips": [0, 1, 0]}})", "lacks 'Spine'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh string for each case, so a message left by an earlier one cannot satisfy the
        // checks.
        std::string error;
        EXPECT_EQ(SoldierRigDescription::Parse(c.json, "rig.json", error), nullptr);
        EXPECT_NE(error.find("rig.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// Each part's uv lands in its own region of the atlas (a palette's cloth in that palette's
// camouflage), and the body is drawn with the atlas under a tint that cancels its mean, so a
// part's palette colour stays its average colour.
TEST_F(SoldierRigBuild, PartsSampleTheirAtlasRegionsByPalette) {
    const auto d = Assets::Load<SoldierRigDescription>("animation/soldier_rig.json");
    ASSERT_TRUE(d && !d->atlas.empty());
    const auto bodyOf = [&](const char* palette) {
        auto node = std::make_unique<Node>(palette);
        auto* rig = node->AddComponent<SoldierRig>();
        rig->palette = palette;
        rig->rifle = true;
        Node* soldier = world.Attach(std::move(node));
        return soldier->GetComponentsInChildren<MeshRenderer>().at(0);
    };
    // Edges count as inside, with a margin of 1e-6 for rounding, as a part may use its region
    // right up to the border.
    const auto inside = [](Vector2 uv, const RigRegion& r) {
        return uv.x >= r.min.x - 1e-6f && uv.x <= r.max.x + 1e-6f && uv.y >= r.min.y - 1e-6f &&
               uv.y <= r.max.y + 1e-6f;
    };
    for (const char* palette : {"player", "enemy", "enemy_urban"}) {
        SCOPED_TRACE(palette);
        const MeshRenderer* body = bodyOf(palette);
        ASSERT_TRUE(body->material.mainTexture);
        EXPECT_EQ(body->material.mainTexture->Path(), d->atlas);
        // Parts were appended in order: walk the vertices part by part.
        std::size_t at = 0;
        // The list must follow the order in which the mesh was built, body parts first and rifle
        // parts after. The pointers refer into d, which stays alive for the whole test.
        std::vector<const RigPart*> parts;
        for (const RigPart& p : d->parts) parts.push_back(&p);
        for (const RigPart& p : d->rifleParts) parts.push_back(&p);
        for (const RigPart* part : parts) {
            const RigRegion* region = d->Region(palette, part->region);
            ASSERT_TRUE(region) << part->region;
            // Vertices per shape: 24 for a box, 165 for a sphere, 104 for a capsule and 46 for the
            // remaining shape. These must match what the rig generates: a box followed by a sphere
            // moves `at` from 0 to 24 to 189, and a wrong count would test later vertices against
            // another part's region.
            const std::size_t count = part->shape == RigShape::Box       ? 24u
                                      : part->shape == RigShape::Sphere  ? 15u * 11u
                                      : part->shape == RigShape::Capsule ? 13u * 8u
                                                                         : 11u * 2u + 2u * 12u;
            ASSERT_LE(at + count, body->mesh->uv.size());
            for (std::size_t i = at; i < at + count; ++i)
                ASSERT_TRUE(inside(body->mesh->uv[i], *region)) << part->region << " vertex " << i - at;
            at += count;
        }
        // Ending exactly at the last uv shows that no vertex was left over, so the counts above
        // fit the whole mesh.
        EXPECT_EQ(at, body->mesh->uv.size());
        // The tint times the atlas's linear mean is white, channel by channel.
        const auto& rgba = body->material.mainTexture->Pixels();
        // k picks red, green or blue, and the stride of 4 skips the other bytes of each RGBA
        // pixel; alpha is not examined. Both texel and tint are raised to 2.2 to compare in linear
        // light. With a linear mean of 0.5 the tint would be about 1.37, since 1.37^2.2 is about 2
        // and 2 * 0.5 = 1.
        for (std::size_t k = 0; k < 3; ++k) {
            double sum = 0.0;
            for (std::size_t i = k; i < rgba.size(); i += 4) sum += std::pow(rgba[i] / 255.0, 2.2);
            const float gain = k == 0   ? body->material.color.r
                               : k == 1 ? body->material.color.g
                                        : body->material.color.b;
            EXPECT_NEAR(std::pow(gain, 2.2) * sum / static_cast<double>(rgba.size() / 4), 1.0, 1e-3);
        }
    }
    // Region pointers are compared: the two enemy palettes have separate cloth regions but share
    // one face region.
    EXPECT_NE(d->Region("enemy", "cloth"), d->Region("enemy_urban", "cloth"));
    EXPECT_EQ(d->Region("enemy", "face"), d->Region("enemy_urban", "face"));
    // A palette the description lacks falls back to the region's own name, else none.
    EXPECT_EQ(d->Region("nobody", "face"), d->Region("enemy", "face"));
    // "cloth" is only a name that palettes map to a region, not a region itself, so without a
    // palette there is nothing to fall back to.
    EXPECT_EQ(d->Region("nobody", "cloth"), nullptr);
}

// A palette the description lacks (a typo in a template) is said once and drawn as the player's
// look, not as a white soldier.
TEST_F(SoldierRigBuild, AnUnknownPaletteIsReportedOnceAndDrawnAsThePlayer) {
    const auto bodyOf = [&](const char* palette) {
        auto node = std::make_unique<Node>(std::string("Soldier ") + palette);
        node->AddComponent<SoldierRig>()->palette = palette;
        return world.Attach(std::move(node))->GetComponentsInChildren<MeshRenderer>().at(0);
    };
    // Built before the capture starts, as the reference whose mesh the misspelled palettes must
    // end up with.
    const MeshRenderer* player = bodyOf("player");
    LogCapture capture;
    const MeshRenderer* first = bodyOf("enemy_urbam");
    // The same misspelling again: the second soldier must get the fallback too, but add no second
    // error.
    const MeshRenderer* second = bodyOf("enemy_urbam");
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("'enemy_urbam'"), std::string::npos) << capture.Errors()[0];
    EXPECT_NE(capture.Errors()[0].find("drawn in 'player'"), std::string::npos) << capture.Errors()[0];
    // The mesh pointers are compared, so soldiers with the same look have to share one mesh rather
    // than hold equal copies.
    EXPECT_EQ(first->mesh, player->mesh);
    EXPECT_EQ(second->mesh, player->mesh);
}

TEST_F(SoldierRigBuild, BrokenAtlasesAreRefusedWithOneLineNamingTheFault) {
    std::ifstream in(Assets::ContentPath("animation/soldier_rig.json"));
    std::stringstream text;
    text << in.rdbuf();
    // The shipped file serves as the valid base. Each case damages a single spot in it, so the
    // message can be traced to that edit.
    const nlohmann::json good = nlohmann::json::parse(text.str());
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"no regions", [](nlohmann::json& j) { j["atlas"].erase("regions"); }, "needs 'texture'"},
        {"size",
         [](nlohmann::json& j) {
             // A width of zero is refused even though the height is valid.
             j["atlas"]["size"] = {0, 512};
         },
         "'size' must be"},
        {"outside",
         [](nlohmann::json& j) {
             // The corner alone is not enough to judge by: the rectangle's right edge lies at 448
             // + 128 = 576, beyond the atlas.
             j["atlas"]["regions"]["face"] = {448, 0, 128, 128};
         },
         "region 'face' must lie inside"},
        {"not a rectangle", [](nlohmann::json& j) { j["atlas"]["regions"]["face"] = "top"; },
         "region 'face' must be [x, y, w, h]"},
        {"part without", [](nlohmann::json& j) { j["parts"][0].erase("region"); },
         "part 0: needs a 'region'"},
        {"unknown region", [](nlohmann::json& j) { j["rifle"][1]["region"] = "chrome"; },
         "rifle part 1: region 'chrome'"},
        {"palette's region", [](nlohmann::json& j) { j["palettes"]["enemy"]["cloth"] = "tartan"; },
         "palette 'enemy': 'cloth' names no atlas region ('tartan')"},
        {"a palette lacks cloth", [](nlohmann::json& j) { j["palettes"]["player"].erase("cloth"); },
         "region 'cloth' is no atlas region, nor one palette 'player' names"},
    };
    {
        // The unedited description must parse after the same dump, otherwise the refusals below
        // could come from something other than the edits.
        std::string error;
        EXPECT_TRUE(SoldierRigDescription::Parse(good.dump(), "rig.json", error)) << error;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Edits go to a copy, so faults do not pile up from one case to the next.
        nlohmann::json j = good;
        c.edit(j);
        std::string error;
        EXPECT_EQ(SoldierRigDescription::Parse(j.dump(), "rig.json", error), nullptr);
        EXPECT_NE(error.find("rig.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace HarnvikTest
