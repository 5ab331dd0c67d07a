#pragma once

// Engine-internal: one frame as the render service hands it to a backend. Everything here is
// in engine space; the matrices already map to clip space (see RenderMath.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Matrix4x4.h"
#include "platform/core/Vector.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TerrainData.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiDrawList.h"

namespace Engine {

/// One instance of a batch: its model matrix (column-major), colour and the ambient light that
/// reaches the corners of its mesh's bounds (MeshRenderer::cornerOcclusion).
struct RenderInstance {
    float model[16];
    float color[4];
    float occlusion[8];
};

/// A skinned instance's bone: the rows of its 3x4 world placement.
struct RenderBone {
    float rows[12];
};

/// Instances that share a mesh and a material, drawn with one instanced call.
struct RenderBatch {
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Texture> texture;       // nullptr: white
    Vector4 uvTransform{1.0f, 1.0f, 0.0f, 0.0f};  // tiling xy, offset zw
    float worldTile = 0.0f;                       // metres per repeat over each face; 0: mesh uv
    float emission = 0.0f;                        // own light: the albedo at this strength
    bool receiveShadows = true;
    bool occlusion = false;  // its instances carry baked corner occlusion (else it is 1 everywhere)
    std::uint32_t firstInstance = 0;
    std::uint32_t instanceCount = 0;
    /// Skinned batches: instance i's bones are bones[firstBone + i * bonesPerInstance ...]; the
    /// instance's model matrix is the identity. 0: not skinned.
    std::uint32_t firstBone = 0;
    std::uint32_t bonesPerInstance = 0;
};

struct TerrainDraw {
    std::shared_ptr<const TerrainData> data;
    Vector3 origin;
    bool castShadows = true;
};

/// One billboard: centre and size, colour.
struct ParticleInstance {
    float positionSize[4];
    float color[4];
};

struct ParticleDraw {
    std::shared_ptr<const Texture> texture;  // nullptr: the round dot
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

struct RenderFrame {
    int width = 1;  // the frame buffer (the UI's pixels)
    int height = 1;
    int sceneWidth = 1;  // the 3D view, drawn at this size and scaled up to width x height
    int sceneHeight = 1;
    bool smoothUpscale = false;  // bilinear rather than point sampling when scaling the view up
    bool hasCamera = false;
    Matrix4x4 viewProjection;  // world to clip
    Matrix4x4 inverseViewProjection;
    Vector3 cameraPosition;
    Vector3 cameraRight;
    Vector3 cameraUp;
    bool skybox = true;
    Color background;

    Color ambient;
    int fogMode = -1;  // -1 off, else FogMode
    Color fogColor;
    float fogDensity = 0.0f;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    Color skyTop, skyHorizon, skyBottom;
    std::shared_ptr<const Texture> cloudTexture;  // nullptr: a clear sky
    Vector2 cloudOffset;                          // the clouds' drift, in texture repeats

    int quality = 1;  // RenderQuality: 0 low, 1 medium, 2 high

    bool hasLight = false;
    Vector3 lightDirection{0.0f, -1.0f, 0.0f};  // the way the light travels
    Color lightColor;                           // as the light says (sRGB)
    float lightIntensity = 1.0f;                // multiplies the colour once it is linear
    int shadowMode = 0;                         // 0 none, 1 hard, 2 soft
    float shadowStrength = 1.0f;
    Matrix4x4 shadowViewProjection;  // world to the light's clip space
    float shadowTexelWorld = 0.05f;  // metres per shadow-map texel

    std::vector<RenderInstance> instances;  // main and shadow batches index into it
    std::vector<RenderBone> bones;          // skinned batches index into it
    std::vector<RenderBatch> batches;
    std::vector<RenderBatch> shadowBatches;
    std::vector<TerrainDraw> terrains;
    std::vector<ParticleInstance> particles;
    std::vector<ParticleDraw> particleDraws;

    void Clear() {
        instances.clear();
        bones.clear();
        batches.clear();
        shadowBatches.clear();
        terrains.clear();
        particles.clear();
        particleDraws.clear();
        hasCamera = false;
        hasLight = false;
        shadowMode = 0;
    }
};

/// Draws frames. The OpenGL one lives in GlBackend.cpp; headless runs have none.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    /// Draws the frame and the UI over it into the backend's own frame buffer.
    virtual void Draw(const RenderFrame& frame, const UiDrawList& ui) = 0;
    /// Shows the last drawn frame on the window.
    virtual void Present() = 0;
    /// The last drawn frame, RGBA8, top row first; false when nothing was drawn.
    virtual bool ReadLastFrame(int& width, int& height, std::vector<std::uint8_t>& rgba) = 0;
};

class Window;
/// The OpenGL 3.3 backend on the window's context (msaaSamples <= 1: no multisampling; featuresOff:
/// RenderFeatureBit()s left out of the shaders); nullptr after one error line on failure.
std::unique_ptr<RenderBackend> CreateGlBackend(Window& window, int shadowMapSize, int msaaSamples,
                                               std::uint32_t featuresOff = 0);

}  // namespace Engine
