// Footsteps by the surface under the foot: a mesh's main texture or the terrain's dominant layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/player/FootstepSounds.h"
#include "platform/EngineServices.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"
#include "platform/render/TerrainData.h"
#include "platform/render/Texture.h"
#include "tests/game/feel/FeelFixture.h"

using Engine::Vector3;
using Harnvik::FootstepSounds;
using Harnvik::TextureType;

namespace HarnvikTest {
namespace {

// Each call makes a separate clip. The samples are identical, so tests tell clips apart by
// pointer, never by content.
std::shared_ptr<Engine::AudioClip> Clip() {
    return Engine::AudioClip::FromSamples({0, 100, 0, -100}, 1, 8000);
}

/// A 4 x 3 splat map of three layers over 40 x 30 m from (100, 0, 200): cell (x, z) covers
/// x 100 + 10x .. 110 + 10x and z 200 + 10z .. 210 + 10z.
std::shared_ptr<Engine::TerrainData> Splat(const std::vector<std::vector<float>>& cells) {
    auto data = std::make_shared<Engine::TerrainData>();
    // Two by two heights, all 0, give flat ground, so a foot at y 0 is on the surface everywhere.
    data->heightResolution = 2;
    data->size = {40, 2, 30};
    data->heights = {0, 0, 0, 0};
    data->alphamapWidth = 4;
    data->alphamapHeight = 3;
    for (int i = 0; i < 3; ++i) data->layers.push_back({std::make_shared<Engine::Texture>(1, 1), {4, 4}});
    // Weights are stored cell by cell, three per cell, with x running fastest. Cell (x, z) is
    // therefore cells[z * 4 + x]; cell (1, 1) is cells[5] and its weights start at index 15.
    for (const auto& cell : cells) data->alphamaps.insert(data->alphamaps.end(), cell.begin(), cell.end());
    return data;
}

struct Steps : ::testing::Test {
    FeelWorld w;
    // Declared after the world, so it is destroyed before the world it was added to.
    Engine::EngineServices services;
    FootstepSounds* feet = nullptr;
    Engine::AudioSource* source = nullptr;
    // The textures look alike as well; a surface is recognised by which texture object the mesh or
    // terrain layer uses.
    std::shared_ptr<Engine::Texture> grassTexture = std::make_shared<Engine::Texture>(1, 1);
    std::shared_ptr<Engine::Texture> concreteTexture = std::make_shared<Engine::Texture>(1, 1);
    std::shared_ptr<Engine::Texture> metalTexture = std::make_shared<Engine::Texture>(1, 1);
    std::vector<std::shared_ptr<Engine::AudioClip>> grass = {Clip(), Clip()};
    std::vector<std::shared_ptr<Engine::AudioClip>> concrete = {Clip(), Clip(), Clip()};

    Steps() {
        services = Engine::AddEngineServices(w.world, nullptr, true);
        // A fixed seed makes the random clips and pitches repeat from run to run.
        Engine::Random::InitState(3);
        Engine::Node* body = w.world.CreateNode("Body");
        source = body->AddComponent<Engine::AudioSource>();
        source->playOnAwake = false;
        feet = body->AddComponent<FootstepSounds>();
        feet->_audioSource = source;
        // Concrete lists two textures, so a test can check that any texture of a surface matches,
        // not only its first.
        feet->_textureTypes = {{"grass", {grassTexture}, grass},
                               {"concrete", {metalTexture, concreteTexture}, concrete}};
        w.Step();
    }

    /// A 4 x 4 m slab whose top is at y 0, centred at (x, z), drawn with `texture`.
    void Slab(float x, float z, const std::shared_ptr<Engine::Texture>& texture) {
        Engine::Node* n = w.world.CreateNode("Slab");
        n->SetPosition({x, -0.05f, z});
        n->AddComponent<Engine::BoxCollider>()->size = {4, 0.1f, 4};
        n->AddComponent<Engine::MeshRenderer>()->material.mainTexture = texture;
    }

    /// One foot contact at (x, z): the clip it played, or nullptr.
    std::shared_ptr<Engine::AudioClip> StepAt(float x, float z) {
        // Cleared so that a dropped or silent step returns nullptr instead of the clip of the step
        // before; the pitch is reset for the same reason.
        source->clip.reset();
        source->pitch = 1.0f;
        feet->GetNode().SetPosition({x, 0, z});
        // Sent by name, so renaming the method or losing its registration would make every step
        // here silent.
        feet->SendMessage("PlayFootstepSound");
        return source->clip;
    }

    // Rounds to whole frames of 1/60 s: 0.2 s gives 12 frames, 0.1 s gives 6 and 0.05 s gives 3.
    // Without the added half, a product just under a whole number would lose a frame.
    void Wait(float seconds) { w.Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

// A null clip matches nothing, because the sets hold no null entries, so a silent step fails the
// check.
bool OneOf(const std::shared_ptr<Engine::AudioClip>& clip,
           const std::vector<std::shared_ptr<Engine::AudioClip>>& set) {
    for (const auto& c : set)
        if (c == clip) return true;
    return false;
}

TEST_F(Steps, AStepOnAMeshPicksThatSurfacesClipsWithPitchInItsRange) {
    Slab(0, 0, grassTexture);
    Slab(10, 0, concreteTexture);
    Slab(20, 0, metalTexture);                             // listed under concrete, as its first texture
    Slab(30, 0, std::make_shared<Engine::Texture>(1, 1));  // no surface of its own
    struct Case {
        float x;
        const std::vector<std::shared_ptr<Engine::AudioClip>>* set;  // nullptr: silent
    };
    // The last two are silent for different reasons: at 30 there is a mesh whose texture no
    // surface lists, at 50 there is no ground at all.
    const Case cases[] = {{0, &grass}, {10, &concrete}, {20, &concrete}, {30, nullptr}, {50, nullptr}};
    for (int round = 0; round < 4; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "x " << c.x);
            const auto clip = StepAt(c.x, 0);
            if (c.set) {
                EXPECT_TRUE(OneOf(clip, *c.set));
                EXPECT_TRUE(source->IsPlaying());
                EXPECT_GE(source->pitch, 0.9f);
                EXPECT_LE(source->pitch, 1.0f);
            } else {
                EXPECT_EQ(clip, nullptr);
            }
            // Needed after the silent cases too, since they also start the lockout.
            Wait(0.2f);
        }
    }
}

TEST_F(Steps, StepsCloserThanTheLockoutAreDroppedEvenWhereNothingSounds) {
    Slab(0, 0, grassTexture);
    EXPECT_NE(StepAt(0, 0), nullptr);
    Wait(0.1f);
    EXPECT_EQ(StepAt(0, 0), nullptr) << "0.1 s after a step";
    EXPECT_FALSE(feet->canBePlayed);
    // The step dropped just before must not restart the lockout: 0.1 s after a played step is
    // still locked, yet 0.1 s after this dropped one is free again.
    Wait(0.1f);
    EXPECT_TRUE(feet->canBePlayed);
    EXPECT_NE(StepAt(0, 0), nullptr) << "0.2 s after it";

    Wait(0.2f);
    EXPECT_EQ(StepAt(50, 50), nullptr);  // nothing under the foot: silent, but locked out
    EXPECT_FALSE(feet->canBePlayed);
    Wait(0.05f);
    EXPECT_EQ(StepAt(0, 0), nullptr);
}

TEST_F(Steps, ASurfaceWithoutClipsEndsTheSearch) {
    Slab(0, 0, concreteTexture);
    // The slab has the concrete texture, which this entry does not list. Being first and without
    // clips is enough to end the search before the concrete entry is reached; once it is erased,
    // the same slab sounds.
    feet->_textureTypes.insert(feet->_textureTypes.begin(), TextureType{"silent", {grassTexture}, {}});
    EXPECT_EQ(StepAt(0, 0), nullptr);
    Wait(0.2f);
    feet->_textureTypes.erase(feet->_textureTypes.begin());
    EXPECT_TRUE(OneOf(StepAt(0, 0), concrete));
}

TEST_F(Steps, OnTerrainTheDominantLayerPicksTheClipsWithItsOwnPitchRange) {
    // Layer 0 grass, layer 1 concrete, layer 2 unlisted.
    std::vector<std::vector<float>> cells(12, {1, 0, 0});
    cells[1] = {0.2f, 0.8f, 0};  // cell (1, 0): concrete
    cells[2] = {0, 0.3f, 0.7f};  // cell (2, 0): the unlisted layer
    auto data = Splat(cells);
    // Layer 2 keeps the texture made in Splat, which belongs to no surface.
    data->layers[0].texture = grassTexture;
    data->layers[1].texture = concreteTexture;
    Engine::Node* ground = w.world.CreateNode("Terrain");
    ground->SetPosition({100, 0, 200});
    ground->AddComponent<Engine::Terrain>()->terrainData = data;
    // Shares its data with the terrain above, so the ground that the foot meets and the layer
    // weights describe the same area.
    ground->AddComponent<Engine::TerrainCollider>()->terrainData = data;
    w.Step();
    // Staying within 0.9 to 1.1 would also hold for the narrower mesh range, so at least one of
    // the twelve grass steps has to go above 1.
    bool pitchAboveOne = false;
    for (int round = 0; round < 12; ++round) {
        EXPECT_TRUE(OneOf(StepAt(105, 205), grass));
        EXPECT_GE(source->pitch, 0.9f);
        EXPECT_LE(source->pitch, 1.1f);
        pitchAboveOne = pitchAboveOne || source->pitch > 1.0f;
        Wait(0.2f);
        EXPECT_TRUE(OneOf(StepAt(115, 205), concrete));
        Wait(0.2f);
        // Concrete has weight 0.3 here, but the unlisted layer leads with 0.7. The step stays
        // silent and does not fall back to the next strongest layer.
        EXPECT_EQ(StepAt(125, 205), nullptr);
        Wait(0.2f);
    }
    EXPECT_TRUE(pitchAboveOne) << "terrain steps reach up to 1.1";
}

TEST(TerrainMix, TheDominantLayerOfACellWithTiesAndEdgesAndNeverOutsideTheMap) {
    FeelWorld w;
    EXPECT_TRUE(FootstepSounds::GetTextureMix({0, 0, 0}).empty()) << "no terrain";
    // Layer 0 is also the answer without a terrain; only the empty mix tells the two situations
    // apart.
    EXPECT_EQ(FootstepSounds::GetMainTexture({0, 0, 0}), 0);

    // Cells not set below answer 2, so a lookup that lands in a wrong cell usually shows up as a
    // wrong layer.
    std::vector<std::vector<float>> cells(12, {0, 0, 1});
    cells[0] = {0.2f, 0.4f, 0.4f};   // (0, 0): tie of 1 and 2, less for 0
    cells[3] = {0.5f, 0.5f, 0};      // (3, 0): tie of 0 and 1
    cells[8] = {0, 0, 0};            // (0, 2): all zero
    cells[11] = {0.1f, 0.7f, 0.2f};  // (3, 2): the far corner
    // Cell (1, 1), won by layer 0 with a lead of only 0.01; its neighbours to the left and below
    // answer 2.
    cells[5] = {0.34f, 0.33f, 0.33f};
    Engine::Node* ground = w.world.CreateNode("Terrain");
    ground->SetPosition({100, 0, 200});
    // There is no collider and no frame is run: the lookup works from the terrain's position and
    // data alone.
    ground->AddComponent<Engine::Terrain>()->terrainData = Splat(cells);
    struct Case {
        const char* what;
        float x, z;
        int layer;
    };
    // Positions are scaled to cells and held within the map. At (140, 230) the result would be
    // cell (4, 3), one past the end on both axes, so cell (3, 2) answers with layer 1.
    const Case cases[] = {
        {"tie of layers 1 and 2: the first wins", 105, 205, 1},
        {"tie of layers 0 and 1 at the right edge", 135, 205, 0},
        {"all weights 0", 105, 225, 0},
        {"the far corner cell", 139.99f, 229.99f, 1},
        {"on the far edge itself: the last cell", 140, 230, 1},
        {"beyond the far corner: the corner cell", 500, 900, 1},
        {"before the near corner: the corner cell", 50, 150, 1},
        {"left of the map, row 2: the edge cell", 90, 225, 0},
        {"just inside a cell boundary", 110.01f, 210.01f, 0},
        {"a plain cell", 125, 215, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FootstepSounds::GetMainTexture({c.x, 0, c.z}), c.layer);
        // Positions off the map still give one weight per layer, unlike the empty result without a
        // terrain.
        EXPECT_EQ(FootstepSounds::GetTextureMix({c.x, 0, c.z}).size(), 3u);
    }
    EXPECT_EQ(FootstepSounds::MainLayer({}), 0);
}

}  // namespace
}  // namespace HarnvikTest
