// Generated primitives: winding (clockwise seen from outside, left-handed), normals, bounds and
// texture orientation; texture pixels and terrain heights and weights.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace {
using Engine::Mesh;
using Engine::Vector3;

struct Primitive {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    Vector3 boundsMax;  // the primitives are centred, so min = -max
    bool closed;        // every face looks away from the centre
};

class PrimitiveTest : public ::testing::TestWithParam<Primitive> {};

TEST_P(PrimitiveTest, TrianglesFaceOutwardClockwiseAndNormalsAgree) {
    const auto mesh = GetParam().make();
    ASSERT_FALSE(mesh->indices.empty());
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
    ASSERT_EQ(mesh->uv.size(), mesh->vertices.size());
    for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
        ASSERT_LT(mesh->indices[i + 2], mesh->vertices.size());
        const Vector3 a = mesh->vertices[mesh->indices[i]];
        const Vector3 b = mesh->vertices[mesh->indices[i + 1]];
        const Vector3 c = mesh->vertices[mesh->indices[i + 2]];
        // Left-handed: a triangle wound clockwise seen from its front has cross(b - a, c - a)
        // pointing toward the viewer.
        const Vector3 face = Vector3::Cross(b - a, c - a);
        const Vector3 centroid = (a + b + c) / 3.0f;
        const Vector3 outward = GetParam().closed ? centroid : mesh->normals[mesh->indices[i]];
        ASSERT_GT(Vector3::Dot(face, outward), 0.0f) << GetParam().name << " triangle " << i / 3;
    }
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        EXPECT_NEAR(mesh->normals[i].Magnitude(), 1.0f, 1e-4f);
        if (GetParam().closed) {
            EXPECT_GT(Vector3::Dot(mesh->normals[i], mesh->vertices[i]), 0.0f) << GetParam().name;
        }
    }
    EXPECT_EQ(mesh->BoundsMax(), GetParam().boundsMax) << GetParam().name;
    EXPECT_EQ(mesh->BoundsMin(), -GetParam().boundsMax) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveTest,
    ::testing::Values(
        Primitive{"cube",
                  [] {
                      return Mesh::Cube({2, 3, 4});
                  },
                  {1, 1.5f, 2},
                  true},
        Primitive{"sphere", [] { return Mesh::Sphere(0.5f, 16, 12); }, {0.5f, 0.5f, 0.5f}, true},
        Primitive{"capsule", [] { return Mesh::Capsule(0.5f, 2.0f, 16); }, {0.5f, 1.0f, 0.5f}, true},
        Primitive{"cylinder", [] { return Mesh::Cylinder(0.5f, 2.0f, 16); }, {0.5f, 1.0f, 0.5f}, true},
        Primitive{"plane", [] { return Mesh::Plane(10, 6, 3); }, {5, 0, 3}, false},
        Primitive{"quad", [] { return Mesh::Quad(2, 1); }, {1, 0.5f, 0}, false}),
    [](const ::testing::TestParamInfo<Primitive>& test) { return std::string(test.param.name); });

TEST(MeshTest, OpenPrimitivesFaceTheirDocumentedWay) {
    const auto plane = Mesh::Plane();
    for (const Vector3& n : plane->normals) EXPECT_EQ(n, Vector3::Up());
    const auto quad = Mesh::Quad();
    for (const Vector3& n : quad->normals)
        EXPECT_EQ(n, Vector3::Back()) << "a camera looking along +z sees it";
}

TEST(MeshTest, TexturesReadLeftToRightAndUpOnEveryCubeFace) {
    // Seen from outside each face, u must grow toward the viewer's right and v upward, or
    // textures show mirrored. A viewer looking at a face with normal n looks along -n, so
    // their right is cross(up, -n) = cross(n, up) (up being +y, or ±z on the top and bottom).
    const auto cube = Mesh::Cube();
    for (std::size_t i = 0; i < cube->indices.size(); i += 3) {
        const std::uint32_t ia = cube->indices[i], ib = cube->indices[i + 1], ic = cube->indices[i + 2];
        const Vector3 n = cube->normals[ia];
        const Vector3 up = std::fabs(n.y) > 0.5f ? Vector3{0, 0, n.y} : Vector3::Up();
        const Vector3 right = Vector3::Cross(n, up);
        // uv gradient over the triangle, solved in its plane along right and up.
        const Vector3 e1 = cube->vertices[ib] - cube->vertices[ia];
        const Vector3 e2 = cube->vertices[ic] - cube->vertices[ia];
        const Engine::Vector2 d1{cube->uv[ib].x - cube->uv[ia].x, cube->uv[ib].y - cube->uv[ia].y};
        const Engine::Vector2 d2{cube->uv[ic].x - cube->uv[ia].x, cube->uv[ic].y - cube->uv[ia].y};
        const float r1 = Vector3::Dot(e1, right), u1 = Vector3::Dot(e1, up);
        const float r2 = Vector3::Dot(e2, right), u2 = Vector3::Dot(e2, up);
        const float det = r1 * u2 - r2 * u1;
        ASSERT_NE(det, 0.0f);
        const float duDright = (d1.x * u2 - d2.x * u1) / det;
        const float dvDup = (r1 * d2.y - r2 * d1.y) / det;
        EXPECT_GT(duDright, 0.0f) << "face normal " << n.x << "," << n.y << "," << n.z;
        EXPECT_GT(dvDup, 0.0f) << "face normal " << n.x << "," << n.y << "," << n.z;
    }
}

TEST(MeshTest, RecalculatedNormalsOfACubeAreItsFaceNormals) {
    const auto cube = Mesh::Cube();
    const auto original = cube->normals;
    const auto version = cube->version;
    cube->normals.clear();
    cube->RecalculateNormals();
    ASSERT_EQ(cube->normals.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) EXPECT_EQ(cube->normals[i], original[i]);
    EXPECT_GT(cube->version, version) << "the renderer must see the change";
}

// Building one mesh from parts (a skinned figure): placement, normals turned with the part,
// colours and bones kept one per vertex even when only later parts have them.
TEST(MeshTest, AppendedPartsArePlacedTurnedTintedAndBound) {
    const auto quad = Mesh::Quad(1.0f, 1.0f);
    Mesh m;
    m.Append(*quad, Engine::Matrix4x4::TRS({1, 0, 0}, Engine::Quaternion::Identity(), {2, 1, 1}));
    EXPECT_TRUE(m.colors.empty());
    EXPECT_TRUE(m.bones.empty());
    const std::size_t n = quad->vertices.size();
    const Engine::Quaternion turn = Engine::Quaternion::Euler(0.0f, 90.0f, 0.0f);
    m.Append(*quad, Engine::Matrix4x4::TRS({0, 2, 0}, turn, Vector3::One()), Engine::Color::Red(), 3);
    ASSERT_EQ(m.vertices.size(), 2 * n);
    ASSERT_EQ(m.colors.size(), 2 * n);
    ASSERT_EQ(m.bones.size(), 2 * n);
    ASSERT_EQ(m.indices.size(), 2 * quad->indices.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3 v = quad->vertices[i];
        EXPECT_EQ(m.vertices[i], (Vector3{2 * v.x + 1, v.y, v.z}));
        EXPECT_EQ(m.vertices[n + i], (turn * v + Vector3{0, 2, 0}));
        EXPECT_EQ(m.normals[n + i], turn * quad->normals[i]);
        EXPECT_EQ(m.colors[i], Engine::Color::White());
        EXPECT_EQ(m.colors[n + i], Engine::Color::Red());
        EXPECT_EQ(m.bones[i], 0u);
        EXPECT_EQ(m.bones[n + i], 3u);
    }
    EXPECT_EQ(m.indices[quad->indices.size()], quad->indices[0] + n);
}

TEST(TextureTest, PixelsAreRowMajorFromTheTopAndWritesOutsideAreIgnored) {
    Engine::Texture t(3, 2, Engine::Color::Black());
    t.SetPixel(2, 0, Engine::Color::Red());
    EXPECT_EQ(t.Pixels()[(0 * 3 + 2) * 4 + 0], 255);
    EXPECT_EQ(t.GetPixel(2, 0), Engine::Color::Red());
    const auto version = t.Version();
    t.SetPixel(3, 0, Engine::Color::White());
    t.SetPixel(0, -1, Engine::Color::White());
    EXPECT_EQ(t.Version(), version) << "nothing was written";
    EXPECT_EQ(t.GetPixel(9, -4), Engine::Color::Red()) << "reads clamp to the edge";
    t.MutablePixels()[0] = 7;
    EXPECT_GT(t.Version(), version);
}

}  // namespace
