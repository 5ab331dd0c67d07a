/*
 * Fills a world with a fixed arrangement of nodes: camera, sun, environment, ground and props,
 * then optional smoke and load cubes. No position is random, so the same options give the same
 * layout. The cube, sphere and cylinder meshes are made once and shared by the props, which Box
 * creates.
 */
#include "platform/render/TestScene.h"

#include <cmath>

#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"

namespace Engine {
namespace {

// Each pixel's cell column and row are added, and odd sums take `a`. With 4 cells a cell is 64 / 4
// = 16 pixels, so pixel (20, 5) has 1 + 0 = 1 and takes `a`, while (5, 5) takes `b`. The count
// must lie in 1..64, as the cell size is a divisor.
std::shared_ptr<Texture> Checker(Color a, Color b, int cells) {
    constexpr int size = 64;
    auto t = std::make_shared<Texture>(size, size);
    const int cell = size / cells;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x / cell + y / cell) % 2) ? a : b);
    return t;
}

Node* Box(World& world, const char* name, Vector3 position, Vector3 scale, const std::shared_ptr<Mesh>& mesh,
          Color color, std::shared_ptr<Texture> texture = nullptr) {
    Node* node = world.CreateNode(name);
    node->SetPosition(position);
    node->SetLocalScale(scale);
    auto* r = node->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material.color = color;
    r->material.mainTexture = std::move(texture);
    return node;
}

}  // namespace

void BuildLitTestScene(World& world, const LitTestSceneOptions& options) {
    Node* cameraNode = world.CreateNode("Main Camera");
    cameraNode->SetTag("MainCamera");
    cameraNode->SetPosition({0.0f, 3.0f, -10.0f});
    cameraNode->LookAt({0.0f, 1.0f, 0.0f});
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->farClipPlane = 300.0f;

    Node* sun = world.CreateNode("Sun");
    sun->SetEulerAngles({42.0f, -55.0f, 0.0f});
    auto* light = sun->AddComponent<Light>();
    light->shadows = options.shadows ? LightShadows::Soft : LightShadows::None;

    auto* env = world.CreateNode("Environment")->AddComponent<RenderSettings>();
    env->fog = options.fog;
    env->fogStartDistance = 25.0f;
    env->fogEndDistance = 140.0f;
    // Matching the horizon colour lets distant objects fade into the sky instead of into a band of
    // another colour.
    env->fogColor = env->skyHorizonColor;

    const auto cube = Mesh::Cube();
    const auto sphere = Mesh::Sphere(0.5f, 32, 20);
    const auto cylinder = Mesh::Cylinder(0.5f, 2.0f, 24);
    auto* ground = world.CreateNode("Ground")->AddComponent<MeshRenderer>();
    ground->mesh = Mesh::Plane(200.0f, 200.0f, 1);
    ground->material.color = {0.55f, 0.62f, 0.45f, 1.0f};
    // An even number of cells makes opposite edges differ, so the checks carry on unbroken when
    // the texture repeats.
    ground->material.mainTexture = Checker({0.82f, 0.82f, 0.82f, 1.0f}, Color::White(), 2);
    ground->material.mainTextureScale = {100.0f, 100.0f};
    ground->castShadows = false;

    // In these three props y is half the scale, which sets a shape one unit high and centred on
    // its origin down on y = 0.
    Box(world, "Red Box", {-2.6f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, cube, {0.85f, 0.12f, 0.10f, 1.0f});
    Box(world, "Blue Box", {2.6f, 0.75f, 0.5f}, {1.5f, 1.5f, 1.5f}, cube, {0.12f, 0.25f, 0.85f, 1.0f});
    Box(world, "Sphere", {0.0f, 0.8f, 2.5f}, {1.6f, 1.6f, 1.6f}, sphere, {0.95f, 0.80f, 0.25f, 1.0f});
    const auto crate = Checker({0.55f, 0.38f, 0.20f, 1.0f}, {0.70f, 0.50f, 0.28f, 1.0f}, 4);
    for (int i = 0; i < 4; ++i) {
        Node* n = Box(world, "Crate", {-7.0f + 2.2f * static_cast<float>(i), 0.5f, 7.0f}, Vector3::One(),
                      cube, Color::White(), crate);
        n->SetEulerAngles({0.0f, 17.0f * static_cast<float>(i), 0.0f});
    }
    for (int i = 0; i < 3; ++i)
        Box(world, "Pillar", {6.5f, 2.0f, 3.0f + 4.0f * static_cast<float>(i)}, {0.8f, 2.0f, 0.8f}, cylinder,
            {0.75f, 0.74f, 0.70f, 1.0f});

    if (options.particles) {
        Node* smoke = world.CreateNode("Smoke");
        smoke->SetPosition({-6.0f, 0.2f, 9.0f});
        smoke->SetEulerAngles({-90.0f, 0.0f, 0.0f});
        auto* ps = smoke->AddComponent<ParticleSystem>();
        ps->emissionRate = 14.0f;
        ps->startLifetime = 4.0f;
        ps->startSpeed = 1.2f;
        ps->startSize = 1.0f;
        ps->endSizeFactor = 3.0f;
        ps->coneAngle = 15.0f;
        ps->startColor = {0.30f, 0.30f, 0.32f, 0.7f};
    }

    // The benchmark's load: a square grid of cubes filling the view behind the scene.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(options.extraCubes))));
    for (int i = 0; i < options.extraCubes; ++i) {
        // Columns are centred near x = 0 and rows run away from the camera. With side 4, cube 9
        // has column 9 % 4 - 2 = -1 and row 2, so x is -1.6 and z is 17.2.
        const int column = i % side - side / 2;
        const int row = i / side;
        const float x = static_cast<float>(column) * 1.6f;
        const float z = 14.0f + static_cast<float>(row) * 1.6f;
        Box(world, "Load Cube", {x, 0.4f + 0.3f * static_cast<float>(i % 3), z}, Vector3::One() * 0.8f, cube,
            {0.4f + 0.5f * static_cast<float>(i % 5) / 5.0f, 0.55f, 0.6f, 1.0f});
    }
}

}  // namespace Engine
