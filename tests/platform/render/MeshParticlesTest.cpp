// Thrown pieces: they fall, bounce lower, come to rest lying on their side at the ground height
// they were thrown with, go after their lifetime or with their owner, and the ring keeps the
// newest within its bound.
#include <gtest/gtest.h>

#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshParticles.h"

namespace {
using Engine::MeshParticles;
using Engine::Vector3;

// Drives a particle pool directly, with no renderer and only one test needing a world: the fixture
// builds sample pieces, throws them and advances them in frames of a sixtieth of a second. Nothing
// moves, ages or is dropped between those calls, so each test decides exactly when a piece
// changes. The tests then read the pool's list of live pieces, whose entries may go once a
// lifetime or an owner ends.
class MeshParticlesTest : public ::testing::Test {
protected:
    MeshParticles pieces;
    std::shared_ptr<Engine::Mesh> mesh = Engine::Mesh::Cylinder(0.5f, 1.0f, 8);

    // The x position doubles as a tag that tells pieces apart. A resting piece lies at groundY +
    // restHeight = 0.2 + 0.005 = 0.205.
    MeshParticles::Piece Casing(float x = 0.0f) {
        MeshParticles::Piece p;
        p.mesh = mesh;
        p.position = {x, 1.5f, 0};
        p.velocity = {2, 1.5f, 0};
        p.spin = 1000.0f;
        p.spinAxis = Vector3::Forward();
        p.groundY = 0.2f;
        p.restHeight = 0.005f;
        p.lifetime = 4.0f;
        return p;
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) pieces.Animate(1.0f / 60.0f);
    }
};

TEST_F(MeshParticlesTest, APieceFallsBouncesLowerAndComesToRestOnItsSide) {
    pieces.Throw(Casing());
    float highest = 0.0f;
    bool bounced = false;
    float afterBounce = 0.0f;
    // The piece must come to rest well inside its 4 s lifetime, since Pieces()[0] is read again
    // after the loop and after one more second.
    for (int i = 0; i < 240 && !pieces.Pieces()[0].resting; ++i) {
        const float vy = pieces.Pieces()[0].velocity.y;
        pieces.Animate(1.0f / 60.0f);
        const MeshParticles::Piece& p = pieces.Pieces()[0];
        ASSERT_GE(p.position.y, 0.205f - 1e-4f) << "never below the ground";
        if (!bounced && vy < 0.0f && p.velocity.y > 0.0f) {
            bounced = true;
            afterBounce = p.velocity.y;
            // Despite its name, this holds the downward speed just before the impact. Gravity
            // still acts within that step, hence the 5% tolerance on the rebound.
            highest = -vy;
        }
    }
    const MeshParticles::Piece& p = pieces.Pieces()[0];
    ASSERT_TRUE(p.resting);
    EXPECT_TRUE(bounced);
    EXPECT_NEAR(afterBounce, highest * MeshParticles::Bounce, 0.05f * highest);
    EXPECT_NEAR(p.position.y, 0.205f, 1e-4f);
    EXPECT_GT(p.position.x, 0.5f) << "carried on by its throw";
    // The cylinder's axis is its local y, so lying down means that the turned up vector has no
    // height left.
    EXPECT_NEAR((p.rotation * Vector3::Up()).y, 0.0f, 1e-4f) << "lying on its side";
    const Vector3 rest = p.position;
    Run(1.0f);
    EXPECT_EQ(pieces.Pieces()[0].position, rest) << "it stays put";
}

TEST_F(MeshParticlesTest, PiecesGoAfterTheirLifetimeOrWithTheirOwner) {
    Engine::World world;
    Engine::Node* shooter = world.CreateNode("Shooter");
    MeshParticles::Piece owned = Casing(1);
    owned.owner = shooter;
    owned.lifetime = 100.0f;
    pieces.Throw(owned);
    pieces.Throw(Casing(2));
    // 3.9 s is just short of the 4 s lifetime and the next 0.2 s passes it, so only the piece with
    // 100 s stays.
    Run(3.9f);
    EXPECT_EQ(pieces.Pieces().size(), 2u);
    Run(0.2f);
    ASSERT_EQ(pieces.Pieces().size(), 1u);
    EXPECT_EQ(pieces.Pieces()[0].owner.Get(), shooter);
    world.Destroy(shooter);
    // The world step completes the shooter's removal; the pool belongs to no world, so it notices
    // at its own next Animate.
    world.Step(0.02);
    pieces.Animate(0.02f);
    EXPECT_TRUE(pieces.Pieces().empty()) << "a new level takes them away with the shooter";
}

TEST_F(MeshParticlesTest, TheRingKeepsTheNewestWithinTheQualitysBound) {
    pieces.SetQuality(1);
    const int bound = MeshParticles::Capacity[1];
    for (int i = 0; i < bound + 5; ++i) pieces.Throw(Casing(static_cast<float>(i)));
    EXPECT_EQ(static_cast<int>(pieces.Pieces().size()), bound);
    float oldest = 1e9f;
    // Without an Animate, x is still the throw number: 0 to 4 were overwritten, leaving 5 as the
    // smallest.
    for (const auto& p : pieces.Pieces()) oldest = std::min(oldest, p.position.x);
    EXPECT_EQ(oldest, 5.0f) << "the five oldest made room";
    pieces.SetQuality(0);
    EXPECT_TRUE(pieces.Pieces().empty()) << "none at low";
    pieces.Throw(Casing());
    EXPECT_TRUE(pieces.Pieces().empty());
    // Back to a quality that accepts pieces, so the missing mesh alone explains the empty pool.
    pieces.SetQuality(1);
    MeshParticles::Piece bare = Casing();
    bare.mesh = nullptr;
    pieces.Throw(bare);
    EXPECT_TRUE(pieces.Pieces().empty()) << "nothing to draw, nothing thrown";
}

}  // namespace
