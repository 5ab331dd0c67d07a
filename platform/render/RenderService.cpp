/*
 * Turns the current world into one RenderFrame and hands it to a backend. Render picks the render
 * scale, lets BuildFrame collect and cull meshes, marks, thrown pieces, terrain and particles,
 * then has the backend draw and present; the time since BeginFrame steers the next frame's scale.
 * Mesh draws pass through two stages: scratch lists of instances and bones with Pending entries
 * that index them, then MakeBatches, which copies them into the frame in batch order. Without a
 * window or a working backend the frame is still built, so the statistics are filled, but nothing
 * is drawn.
 */
#include "platform/render/RenderService.h"

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>
#include <unordered_map>

#include "platform/core/FrameProfiler.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalPool.h"
#include "platform/render/Light.h"
#include "platform/render/MeshParticles.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderMath.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/render/Terrain.h"
#include "platform/render/Window.h"

namespace Engine {
namespace {
std::int64_t NowNs() {
    // A steady clock does not jump when the system time is set, so differences between two
    // readings are usable as durations.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Bounds of a mesh, recomputed only when its version changes.
struct BoundsCache {
    struct Entry {
        // Weak, so the cache does not keep a mesh alive. It also guards the raw pointer key: if a
        // mesh dies and a new one gets its address, the expired pointer forces a fresh entry
        // instead of the dead mesh's bounds.
        std::weak_ptr<const Mesh> mesh;
        std::uint64_t version = 0;
        Vector3 min, max;
        // Skinned meshes: per bone, how far its farthest vertex lies from the bone (-1: none).
        std::vector<float> boneRadius;
    };
    std::unordered_map<const Mesh*, Entry> entries;
    std::int64_t sweepFrame = 0;

    // The reference returned stays valid while other meshes are added, because unordered_map does
    // not move its elements. BuildFrame depends on this: it holds one entry while it looks up the
    // coarser meshes.
    const Entry& Get(const std::shared_ptr<Mesh>& mesh) {
        Entry& e = entries[mesh.get()];
        // A newly inserted entry has an empty weak pointer, which counts as expired, so this one
        // test covers the first use, a reused address and a changed mesh.
        if (e.mesh.expired() || e.version != mesh->version) {
            e.mesh = mesh;
            e.version = mesh->version;
            e.min = mesh->BoundsMin();
            e.max = mesh->BoundsMax();
            e.boneRadius.clear();
            // A mesh without one bone index per vertex keeps an empty `boneRadius`, which
            // BuildFrame takes to mean that it is not skinned.
            if (mesh->bones.size() == mesh->vertices.size())
                for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
                    const std::size_t bone = mesh->bones[i];
                    // The list grows to the highest bone index in use. Vertices on bones 0 and 2
                    // give three radii, with -1 at index 1, since no vertex follows that bone.
                    if (bone >= e.boneRadius.size()) e.boneRadius.resize(bone + 1, -1.0f);
                    // Skinned vertices are given in their bone's space, so a vertex's length is
                    // its distance from the bone.
                    e.boneRadius[bone] = std::max(e.boneRadius[bone], mesh->vertices[i].Magnitude());
                }
        }
        return e;
    }
    // Drops the entries of dead meshes. It invalidates references that Get returned for them, so
    // call it once the frame's mesh loop is over.
    void Sweep() {
        std::erase_if(entries, [](const auto& kv) { return kv.second.mesh.expired(); });
    }
};
BoundsCache& Bounds() {
    static BoundsCache cache;
    return cache;
}

// Packs a placement, a colour and the corner occlusion into the layout the backend uploads. A list
// that does not hold exactly 8 values counts as no occlusion, which is 1 at all corners.
RenderInstance MakeInstance(const Matrix4x4& m, Color c, const std::vector<float>& occlusion) {
    RenderInstance out;
    std::copy(m.m.begin(), m.m.end(), out.model);
    out.color[0] = c.r;
    out.color[1] = c.g;
    out.color[2] = c.b;
    out.color[3] = c.a;
    const bool baked = occlusion.size() == 8;
    for (std::size_t i = 0; i < 8; ++i)
        out.occlusion[i] = baked ? std::clamp(occlusion[i], 0.0f, 1.0f) : 1.0f;
    return out;
}

/// True when baked corner occlusion darkens some corner (MakeInstance's values below 1).
bool HasOcclusion(const std::vector<float>& occlusion) {
    return occlusion.size() == 8 &&
           std::any_of(occlusion.begin(), occlusion.end(), [](float o) { return o < 1.0f; });
}

// One mesh draw waiting to be batched. It owns nothing: `instance` and `firstBone` index the
// scratch lists, and the two Ref members point at shared pointers held by the renderer, its mesh,
// its material or the mark, so those must not change before MakeBatches has run.
struct Pending {
    const Mesh* mesh;
    const Texture* texture;
    Vector4 uv;
    float worldTile;  // 0: the mesh's uv
    float emission;
    bool receive;
    bool occlusion;                        // baked corner occlusion (MeshRenderer::cornerOcclusion)
    const std::shared_ptr<Mesh>* meshRef;  // the renderer's or the mark's, alive while the frame is built
    const std::shared_ptr<Texture>* textureRef;
    std::uint32_t instance;
    std::uint32_t firstBone;  // skinned: its bones in the scratch list
    std::uint32_t boneCount;  // 0: not skinned
    float distance;           // squared, camera to the bounds' centre
};

// All that must be equal for two draws to share one instanced call. Colour is left out because it
// travels with the instance; the bone count is in because a batch has a single `bonesPerInstance`.
// A new per-batch property has to be added here too, or draws that differ in it would be merged.
auto KeyOf(const Pending& p) {
    return std::make_tuple(p.mesh, p.texture, p.uv.x, p.uv.y, p.uv.z, p.uv.w, p.worldTile, p.emission,
                           p.receive, p.occlusion, p.boneCount);
}

/// Sorts pending draws by mesh and material and turns runs of equal keys into batches whose
/// instances are contiguous in `frame.instances`: near instances first within a batch, and the
/// batches in the order of their nearest instance, so that a software renderer's early depth test
/// spares it most of the hidden pixels.
void MakeBatches(std::vector<Pending>& pending, const std::vector<RenderInstance>& scratch,
                 const std::vector<RenderBone>& scratchBones, RenderFrame& frame,
                 std::vector<RenderBatch>& out) {
    // The pointers in the key serve to bring equal draws together; their order means nothing.
    // Within one key the nearest draw comes first, and the code below takes its distance as the
    // batch's own.
    std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
        const auto ka = KeyOf(a);
        const auto kb = KeyOf(b);
        return ka < kb || (ka == kb && a.distance < b.distance);
    });
    // Batches already in `out` keep their places; the reordering at the end touches only those
    // added from here on.
    const std::size_t firstBatch = out.size();
    std::vector<float> nearest;
    for (std::size_t i = 0; i < pending.size();) {
        const Pending& first = pending[i];
        RenderBatch batch;
        batch.mesh = *first.meshRef;
        // `textureRef` may be null when there is no texture, so it is followed only after
        // `texture` has been checked.
        batch.texture = first.texture ? *first.textureRef : nullptr;
        batch.uvTransform = first.uv;
        batch.worldTile = first.worldTile;
        batch.emission = first.emission;
        batch.receiveShadows = first.receive;
        batch.occlusion = first.occlusion;
        // Both starts are taken before the instances are copied. As all of a batch's draws have
        // the same bone count, the bones of instance i follow from arithmetic: with firstBone 40
        // and 20 bones each, instance 2 starts at 80.
        batch.firstInstance = static_cast<std::uint32_t>(frame.instances.size());
        batch.firstBone = static_cast<std::uint32_t>(frame.bones.size());
        batch.bonesPerInstance = first.boneCount;
        std::size_t j = i;
        for (; j < pending.size() && KeyOf(pending[j]) == KeyOf(first); ++j) {
            // Copying makes the batch's instances contiguous. A renderer that is both seen and
            // casting is copied twice, once for each pass, from the same scratch entry.
            frame.instances.push_back(scratch[pending[j].instance]);
            const auto bones = scratchBones.begin() + pending[j].firstBone;
            frame.bones.insert(frame.bones.end(), bones, bones + pending[j].boneCount);
        }
        batch.instanceCount = static_cast<std::uint32_t>(j - i);
        out.push_back(std::move(batch));
        nearest.push_back(first.distance);
        i = j;
    }
    // Sorts indices rather than batches, so that `nearest` stays matched to the batch positions it
    // was filled with.
    std::vector<std::size_t> order(nearest.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return nearest[a] < nearest[b]; });
    std::vector<RenderBatch> sorted;
    sorted.reserve(order.size());
    for (std::size_t k : order) sorted.push_back(std::move(out[firstBatch + k]));
    std::move(sorted.begin(), sorted.end(), out.begin() + static_cast<std::ptrdiff_t>(firstBatch));
}

/// The orthographic box of the shadow map: the smallest sphere around the part of the camera's
/// view up to `distance`, seen from the light. A sphere keeps the box's size the same however the
/// camera turns, and its centre is snapped to whole texels, so shadows do not shimmer.
void FitShadowBox(const Camera& camera, Vector3 lightDirection, float distance, int mapSize,
                  RenderFrame& frame) {
    const float nearZ = camera.nearClipPlane;
    // At least 0.1 beyond the near plane, however short the shadow distance, so the division by
    // farZ - nearZ below cannot be by zero.
    const float farZ = std::max(nearZ + 0.1f, std::min(camera.farClipPlane, distance));
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float aspect = camera.Aspect();
    // Half diagonals of the near and far rectangles; the centre lies on the view axis, where the
    // near and far corners are equally far, or at the far plane when those are farther still.
    const float spread = tanHalf * std::sqrt(aspect * aspect + 1.0f);
    const float a = nearZ * spread;
    const float b = farZ * spread;
    // The point on the axis equally far from the near and far corners. With near 2, far 50 and a
    // spread of 0.5, a is 1 and b is 25, so it lies at 3120 / 96 = 32.5 and both corners are about
    // 30.5 away. With a spread of 1 the formula gives far + near, past the far plane, and the
    // clamp brings it back.
    const float centreZ =
        std::clamp((farZ * farZ + b * b - nearZ * nearZ - a * a) / (2.0f * (farZ - nearZ)), nearZ, farZ);
    // Rounded up to a whole unit, so small rounding differences between frames do not change the
    // texel size and with it the snapping grid. The 30.5 above becomes 31.
    const float radius = std::ceil(std::max(std::sqrt((centreZ - nearZ) * (centreZ - nearZ) + a * a),
                                            std::sqrt((farZ - centreZ) * (farZ - centreZ) + b * b)));
    const Node& cameraNode = camera.GetNode();
    const Vector3 centre = cameraNode.Position() + cameraNode.Rotation() * Vector3{0.0f, 0.0f, centreZ};

    // LookRotation needs an up vector that is not parallel to the direction, so a light shining
    // almost straight down or up uses the world's forward instead.
    const Vector3 up = std::fabs(lightDirection.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
    const Quaternion lightRotation = Quaternion::LookRotation(lightDirection, up);
    // World size of one shadow texel: a radius of 31 on a 2048 map gives 62 / 2048, about 0.03.
    const float texel = 2.0f * radius / static_cast<float>(mapSize);
    // Snapping has to happen in the light's axes, as those are the map's rows and columns. With
    // texels of 0.05 an x of 10.07 becomes 10.05. Depth is left alone, since moving along the
    // light does not shift the texel grid.
    Vector3 local = lightRotation.Inverse() * centre;
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    const Vector3 snapped = lightRotation * local;
    const Matrix4x4 view = Matrix4x4::TRS(snapped, lightRotation, Vector3::One()).Inverse();
    // Casters up to this far toward the light (tall buildings, the hill behind) still cast.
    const float reach = std::max(radius, 80.0f);
    // The view is centred on the sphere, so depth runs from behind the centre to the radius in
    // front of it: with a radius of 31 and a reach of 80, from -111 to 31.
    frame.shadowViewProjection = RenderMath::Orthographic(radius, radius, -radius - reach, radius) * view;
    frame.shadowTexelWorld = texel;
}

/// Marks on surfaces join the main pass as opaque instances. Each is drawn scaled toward the
/// camera about the camera's position, by a share that grows with its distance: that leaves every
/// pixel where it was on screen and puts the mark a fixed number of depth-buffer steps in front of
/// the surface under it, at any distance and any angle, so it never fights the wall (nor a mark
/// it overlaps: each layer is lifted further).
void AddDecals(World& world, const Camera& camera, const RenderMath::Frustum& view,
               std::vector<RenderInstance>& scratch, std::vector<Pending>& main) {
    auto* pool = world.GetService<DecalPool>();
    if (!pool) return;
    // Kept between frames so that its memory is reused; it has to be emptied before each Collect.
    static thread_local std::vector<DecalPool::Placed> placed;
    placed.clear();
    pool->Collect(Time::SinceStart(), placed);
    const Vector3 eye = camera.GetNode().Position();
    // Depth steps of a 24-bit buffer at distance d: about d^2 / (near * 2^24) metres.
    const float perMetre = 32.0f / (std::max(camera.nearClipPlane, 1e-3f) * 16777216.0f);
    static const std::vector<float> noOcclusion;
    for (const DecalPool::Placed& p : placed) {
        if (!view.Intersects(p.centre, Vector3::One() * p.radius)) continue;
        const float distance = Vector3::Distance(eye, p.centre);
        // A newer mark over an older one it overlaps: lifted a quarter more per layer.
        const float lift = 1.0f + 0.25f * static_cast<float>(p.decal->layer);
        // The lower limit takes over close to the camera, where the computed share becomes tiny;
        // with a near plane of 0.1 that is below about 10 metres. The upper limit stops a distant
        // mark with many layers from coming more than 5% nearer.
        const float pull = std::clamp(std::max(2e-4f, distance * perMetre) * lift, 0.0f, 0.05f);
        // Maps a point x to eye * pull + x * (1 - pull), which leaves the eye itself fixed and
        // moves everything else straight toward it.
        const Matrix4x4 toward =
            Matrix4x4::TRS(eye * pull, Quaternion::Identity(), Vector3::One() * (1.0f - pull));
        const auto index = static_cast<std::uint32_t>(scratch.size());
        scratch.push_back(MakeInstance(toward * p.model, p.decal->color, noOcclusion));
        // Goes into the main list alone, so marks cast no shadow, though they receive them. The
        // distance is squared to match the other pending draws, with which these are sorted.
        main.push_back({p.decal->mesh.get(),
                        nullptr,
                        {1, 1, 0, 0},
                        0.0f,
                        0.0f,
                        true,
                        false,
                        &p.decal->mesh,
                        nullptr,
                        index,
                        0,
                        0,
                        distance * distance});
    }
}

/// Thrown pieces (casings) join the main pass as opaque instances; they cast no shadow.
void AddPieces(World& world, const RenderMath::Frustum& view, Vector3 eye,
               std::vector<RenderInstance>& scratch, std::vector<Pending>& main) {
    auto* pieces = world.GetService<MeshParticles>();
    if (!pieces) return;
    static const std::vector<float> noOcclusion;
    for (const MeshParticles::Piece& p : pieces->Pieces()) {
        // The largest scale serves as half size on all three axes, so the tumbling rotation need
        // not be applied to the test. For a centred mesh one unit across this has room to spare,
        // as a unit cube's corner is 0.87 from its centre.
        const float reach = std::max({p.scale.x, p.scale.y, p.scale.z});
        if (!view.Intersects(p.position, Vector3::One() * reach)) continue;
        const auto index = static_cast<std::uint32_t>(scratch.size());
        // The piece's colour goes into the instance, so pieces with the same mesh share a batch
        // whatever their colours.
        scratch.push_back(MakeInstance(MeshParticles::ModelOf(p), p.color, noOcclusion));
        main.push_back({p.mesh.get(),
                        nullptr,
                        {1, 1, 0, 0},
                        0.0f,
                        0.0f,
                        true,
                        false,
                        &p.mesh,
                        nullptr,
                        index,
                        0,
                        0,
                        (p.position - eye).SqrMagnitude()});
    }
}

// Stands in when there is no window or the OpenGL backend could not be created, so `_backend` is
// not null after construction.
class NullBackend final : public RenderBackend {
public:
    void Draw(const RenderFrame&, const UiDrawList&) override {}
    void Present() override {}
    bool ReadLastFrame(int&, int&, std::vector<std::uint8_t>&) override { return false; }
};

}  // namespace

const char* RenderFeatureName(RenderFeature feature) {
    // Indexed by the enum's value, so the names must stand in the enum's order. The assertion
    // below catches a missing or extra name, but not two that are swapped.
    static constexpr const char* kNames[] = {"shadow-lookups", "textures",  "terrain-blend", "tone-map", "fog",
                                             "hemisphere",     "occlusion", "sky",           "clouds",   "bones",
                                             "decals",         "casings"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(RenderFeature::Count));
    const auto i = static_cast<std::size_t>(feature);
    return i < std::size(kNames) ? kNames[i] : "?";
}

// Tries for an OpenGL backend on an open window and falls back to NullBackend. A failed creation
// is not fatal: the service then runs as if headless.
RenderService::RenderService(std::shared_ptr<Window> window, Settings settings)
    : _window(std::move(window)),
      _frame(std::make_unique<RenderFrame>()),
      _settings(settings),
      _clock(NowNs) {
    // Limits are applied before the backend is created, because it is given these values, and
    // FitShadowBox later divides by the map size.
    _settings.shadowMapSize = std::clamp(_settings.shadowMapSize, 256, 8192);
    _settings.msaaSamples = std::clamp(_settings.msaaSamples, 0, 8);
    if (_window && _window->IsOpen()) {
        // Creating the backend's objects needs the window's context to be current on this thread.
        _window->MakeCurrent();
        _backend =
            CreateGlBackend(*_window, _settings.shadowMapSize, _settings.msaaSamples, _settings.featuresOff);
        if (_backend) _headless = false;
        _software = _backend && _window->IsSoftwareRenderer();
    }
    if (!_backend) _backend = std::make_unique<NullBackend>();
}

RenderService::~RenderService() {
    // The backend's objects belong to the window's context: release them while it exists.
    if (_window) _window->MakeCurrent();
    // Released here by hand, as the order in which members are destroyed after this body depends
    // on their declaration order and could take the window first.
    _backend.reset();
}

// Fills `frame` from the current world: environment, camera, light, meshes, terrain, particles.
// The order matters: culling needs the camera's and the light's volumes, so both come before the
// objects.
void RenderService::BuildFrame(RenderFrame& frame) {
    // Empties the lists but keeps their memory, and resets just the camera, light and shadow
    // switches. Other fields keep the previous frame's values until they are written below.
    frame.Clear();
    _stats = {};
    frame.width = std::max(1, Screen::Width());
    frame.height = std::max(1, Screen::Height());
    // Rounded to the nearest pixel and at least 1: a width of 1920 at a scale of 0.75 gives 1440.
    // The UI keeps the full size.
    frame.sceneWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.width) * _scale)));
    frame.sceneHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.height) * _scale)));
    frame.smoothUpscale = _settings.smoothUpscale;

    const RenderSettings defaults;
    const RenderSettings* env = RenderSettings::Active();
    // Without active settings in the scene, a default-constructed set supplies the ambient, fog
    // and sky values.
    if (!env) env = &defaults;
    frame.ambient = env->ambientLight;
    frame.fogMode = env->fog ? static_cast<int>(env->fogMode) : -1;
    frame.fogColor = env->fogColor;
    frame.fogDensity = env->fogDensity;
    frame.fogStart = env->fogStartDistance;
    frame.fogEnd = env->fogEndDistance;
    frame.skyTop = env->skyTopColor;
    frame.skyHorizon = env->skyHorizonColor;
    frame.skyBottom = env->skyBottomColor;
    if (!(_settings.featuresOff & RenderFeatureBit(RenderFeature::Clouds)))
        frame.cloudTexture = env->cloudTexture;
    frame.cloudOffset = env->cloudDrift * Time::SinceStart();
    // Whole repeats of the clouds look the same, so only the fraction is kept and the number stays
    // small in a long session. A drift of 3.7 becomes 0.7, and -0.25 becomes 0.75.
    frame.cloudOffset = {frame.cloudOffset.x - std::floor(frame.cloudOffset.x),
                         frame.cloudOffset.y - std::floor(frame.cloudOffset.y)};
    frame.quality = static_cast<int>(_settings.quality);

    World* world = World::CurrentOrNull();
    if (world) {
        // Passed on in each frame, before the return for a missing camera, so the pools follow the
        // quality even while there is no view.
        if (auto* decals = world->GetService<DecalPool>()) decals->SetQuality(frame.quality);
        // Nobody sees thrown pieces without a picture: a headless run keeps none.
        if (auto* pieces = world->GetService<MeshParticles>())
            pieces->SetQuality(_headless ? 0 : frame.quality);
    }
    Camera* camera = Camera::Main();
    // Still a usable frame: Render goes on to draw it, which gives the UI a plain black
    // background.
    if (!world || !camera) {
        frame.background = Color::Black();
        frame.skybox = false;
        return;
    }
    frame.hasCamera = _stats.hasCamera = true;
    const Node& cameraNode = camera->GetNode();
    frame.cameraPosition = cameraNode.Position();
    frame.cameraRight = cameraNode.Right();
    frame.cameraUp = cameraNode.Up();
    frame.skybox = camera->clearFlags == CameraClearFlags::Skybox &&
                   !(_settings.featuresOff & RenderFeatureBit(RenderFeature::Sky));
    frame.background = camera->backgroundColor;
    // Applied right to left: world to camera space, then to clip space.
    frame.viewProjection = RenderMath::Perspective(camera->fieldOfView, camera->Aspect(),
                                                   camera->nearClipPlane, camera->farClipPlane) *
                           camera->WorldToCameraMatrix();
    frame.inverseViewProjection = frame.viewProjection.Inverse();
    const auto view = RenderMath::Frustum::FromClip(frame.viewProjection);

    if (Light* light = Light::Active()) {
        frame.hasLight = true;
        frame.lightDirection = light->GetNode().Forward().Normalized();
        frame.lightColor = light->color;
        // A negative intensity would take light away from surfaces, so it counts as 0.
        frame.lightIntensity = std::max(0.0f, light->intensity);
        frame.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
        frame.shadowMode =
            light->shadows == LightShadows::None ? 0 : (light->shadows == LightShadows::Hard ? 1 : 2);
        if (frame.shadowMode > 0 && _settings.shadows)
            FitShadowBox(*camera, frame.lightDirection, _settings.shadowDistance, _settings.shadowMapSize,
                         frame);
    }
    // At a strength of 0 shadows darken nothing, so the whole shadow pass is dropped, and
    // `shadowMode` goes to 0 to tell the backend.
    const bool shadows = _settings.shadows && frame.shadowMode > 0 && frame.shadowStrength > 0.0f;
    if (!shadows) frame.shadowMode = 0;
    // Without shadows the matrix may be left over from an earlier frame. That does no harm, as the
    // box is consulted only after `shadows` has been checked.
    const auto shadowBox = RenderMath::Frustum::FromClip(frame.shadowViewProjection);

    // Meshes: cull against the view and the shadow box, then batch by mesh and material.
    std::vector<RenderInstance> scratch;
    std::vector<RenderBone> scratchBones;
    std::vector<Pending> main;
    std::vector<Pending> casters;
    auto& bounds = Bounds();
    for (const MeshRenderer* r : MeshRenderer::ActiveRenderers()) {
        // The list of active renderers spans all worlds, so those of another world are passed over
        // here. `renderers` counts what is left, before any culling.
        if (!r->NodePtr() || r->GetNode().GetWorld() != world || !r->mesh || r->mesh->indices.empty())
            continue;
        ++_stats.renderers;
        const auto& b = bounds.Get(r->mesh);
        Matrix4x4 model;
        Vector3 centre;
        Vector3 extents;
        // Remembered so that the bones can be taken off the list again if the renderer turns out
        // not to be drawn.
        const auto firstBone = static_cast<std::uint32_t>(scratchBones.size());
        std::uint32_t boneCount = 0;
        // Skinning needs a renderer with at least as many bones as the mesh's highest index
        // demands: three radii need three bones. Otherwise the mesh is placed by the renderer's
        // own node.
        if (!r->bones.empty() && !b.boneRadius.empty() && b.boneRadius.size() <= r->bones.size()) {
            // Skinned: the vertices follow the bones, so the bounds do too (a box around each
            // bone as far as its farthest vertex), and the model matrix is the identity.
            Vector3 low = Vector3::One() * std::numeric_limits<float>::max();
            // The box starts inside out, so the first bone sets both ends, and a box still
            // inverted after the loop shows that no bone contributed.
            Vector3 high = -low;
            for (std::size_t i = 0; i < r->bones.size(); ++i) {
                RenderBone out{};  // all zero: the bone's vertices collapse to a point, unseen
                const Node* bone = r->bones[i].Get();
                if (bone && bone->ActiveInHierarchy()) {
                    const Matrix4x4 m = bone->LocalToWorldMatrix();
                    // Turns the column-major matrix into three rows: the y translation, row 1 and
                    // column 3, goes from m[13] to rows[7].
                    for (std::size_t row = 0; row < 3; ++row)
                        for (std::size_t column = 0; column < 4; ++column)
                            out.rows[row * 4 + column] = m.m[column * 4 + row];
                    // Bones past the radii or with -1 move no vertex, so they must not enlarge the
                    // box.
                    if (i < b.boneRadius.size() && b.boneRadius[i] >= 0.0f) {
                        // The longest of the matrix's three axes is the largest scale, and the
                        // radius grows by it: 0.3 on a bone scaled by 2 reaches 0.6.
                        float scale = 0.0f;
                        for (std::size_t c = 0; c < 3; ++c)
                            scale = std::max(scale,
                                             Vector3{m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}.Magnitude());
                        const Vector3 at{m.m[12], m.m[13], m.m[14]};
                        const Vector3 reach = Vector3::One() * (b.boneRadius[i] * scale);
                        low = Vector3::Min(low, at - reach);
                        high = Vector3::Max(high, at + reach);
                    }
                }
                // Added for hidden bones as well, since the mesh's bone indices count positions in
                // this list.
                scratchBones.push_back(out);
            }
            if (low.x > high.x) {
                // No live bone carries a vertex, so there is nothing to draw. The bones added
                // above are taken back.
                scratchBones.resize(firstBone);
                continue;
            }
            boneCount = static_cast<std::uint32_t>(r->bones.size());
            centre = (low + high) * 0.5f;
            extents = (high - low) * 0.5f;
        } else {
            model = r->GetNode().LocalToWorldMatrix();
            RenderMath::TransformBounds(model, b.min, b.max, centre, extents);
        }
        // Visibility and casting are decided separately, as an object outside the view can still
        // throw its shadow into it.
        const bool visible = view.Intersects(centre, extents);
        // A caster counts when it is inside the shadow map's box and its shadow can reach the view.
        const bool caster = shadows && r->castShadows && shadowBox.Intersects(centre, extents) &&
                            view.IntersectsSwept(centre, extents, frame.lightDirection);
        if (!visible && !caster) {
            scratchBones.resize(firstBone);
            continue;
        }
        const Material& material = r->GetMaterial();
        const auto index = static_cast<std::uint32_t>(scratch.size());
        scratch.push_back(MakeInstance(model, material.color, r->cornerOcclusion));
        const float distance = (centre - frame.cameraPosition).SqrMagnitude();
        // A coarser mesh, when it has triangles and no bone the renderer lacks.
        const auto usable = [&](const std::shared_ptr<Mesh>& m) {
            return m && !m->indices.empty() &&
                   bounds.Get(m).boneRadius.size() <= (boneCount > 0 ? r->bones.size() : 0);
        };
        const bool lod = usable(r->lodMesh);
        // Squared on both sides, which saves a root: a `lodDistance` of 30 compares against 900.
        // `seen` and `cast` have to be references to the shared pointers in the renderer or its
        // mesh, because Pending stores their addresses; a local copy would be gone by the time
        // MakeBatches reads it.
        const std::shared_ptr<Mesh>& seen =
            lod && distance > r->lodDistance * r->lodDistance ? r->lodMesh : r->mesh;
        // The shadow pass takes the coarser mesh at any distance: first `lodMesh`, then the mesh's
        // own `coarse`, and the full mesh if neither is usable.
        const std::shared_ptr<Mesh>& cast =
            lod ? r->lodMesh : (usable(r->mesh->coarse) ? r->mesh->coarse : r->mesh);
        // `worldTile` is set to 0 when there is no texture, as it could not show, and so plain
        // surfaces that differ only in it still share a batch.
        const Pending p{seen.get(),
                        material.mainTexture.get(),
                        {material.mainTextureScale.x, material.mainTextureScale.y,
                         material.mainTextureOffset.x, material.mainTextureOffset.y},
                        material.mainTexture ? std::max(0.0f, material.worldTile) : 0.0f,
                        std::max(0.0f, material.emission),
                        r->receiveShadows,
                        HasOcclusion(r->cornerOcclusion),
                        &seen,
                        &r->MainTexture(),
                        index,
                        firstBone,
                        boneCount,
                        distance};
        if (visible) main.push_back(p);
        // Casters carry neutral material values, so all that use the same mesh and bone count end
        // up in one batch whatever they look like in view.
        if (caster)
            casters.push_back({cast.get(),
                               nullptr,
                               {1, 1, 0, 0},
                               0.0f,
                               0.0f,
                               true,
                               false,
                               &cast,
                               nullptr,
                               index,
                               firstBone,
                               boneCount,
                               p.distance});
    }
    if (!(_settings.featuresOff & RenderFeatureBit(RenderFeature::Decals)))
        AddDecals(*world, *camera, view, scratch, main);
    if (!(_settings.featuresOff & RenderFeatureBit(RenderFeature::Casings)))
        AddPieces(*world, view, frame.cameraPosition, scratch, main);
    // Counted after the marks and pieces were added, so `visible` includes them along with the
    // mesh renderers.
    _stats.visible = static_cast<int>(main.size());
    _stats.shadowCasters = static_cast<int>(casters.size());
    // The two calls append to the same instance and bone lists but to separate batch lists; each
    // batch's starts are absolute, so the passes do not disturb one another.
    MakeBatches(main, scratch, scratchBones, frame, frame.batches);
    MakeBatches(casters, scratch, scratchBones, frame, frame.shadowBatches);
    _stats.batches = static_cast<int>(frame.batches.size());
    _stats.shadowBatches = static_cast<int>(frame.shadowBatches.size());
    _stats.shadowPass = shadows;
    // Dead meshes are cleared out every 120 frames rather than each time, and after the mesh loop,
    // when no reference into the cache is in use.
    if (Time::FrameCount() % 120 == 0) bounds.Sweep();

    for (Terrain* terrain : world->FindComponents<Terrain>()) {
        // Fewer than two height samples per side do not span a single cell.
        if (!terrain->IsActiveAndEnabled() || !terrain->terrainData ||
            terrain->terrainData->heightResolution < 2)
            continue;
        const Vector3 origin = terrain->GetPosition();
        const Vector3 size = terrain->terrainData->size;
        const Vector3 extents = size * 0.5f;
        // The terrain's position is its lowest corner, so the box's centre lies half its size
        // further on. Terrain out of view is kept while it casts shadows, without testing whether
        // they reach the view.
        if (!view.Intersects(origin + extents, extents) && !(shadows && terrain->castShadows)) continue;
        frame.terrains.push_back({terrain->terrainData, origin, terrain->castShadows});
    }

    // Particles, back to front across every system so blending comes out right.
    struct Billboard {
        float depth;
        const ParticleSystem* system;
        const ParticleSystem::Particle* particle;
    };
    std::vector<Billboard> billboards;
    const Vector3 forward = cameraNode.Forward();
    for (const ParticleSystem* system : ParticleSystem::ActiveSystems()) {
        if (!system->NodePtr() || system->GetNode().GetWorld() != world) continue;
        for (const auto& p : system->Particles()) {
            // Depth along the view direction, not the distance to the eye, so billboards facing
            // the camera sort by the plane they lie in.
            const float depth = Vector3::Dot(p.position - frame.cameraPosition, forward);
            if (depth < camera->nearClipPlane ||
                !view.Intersects(p.position, Vector3::One() * (p.size * 0.5f)))
                continue;
            // Points into the system's own particle list, which must not change before the copy
            // into the frame below.
            billboards.push_back({depth, system, &p});
        }
    }
    std::stable_sort(billboards.begin(), billboards.end(),
                     [](const Billboard& a, const Billboard& b) { return a.depth > b.depth; });
    for (const Billboard& b : billboards) {
        const auto& p = *b.particle;
        const Texture* texture = b.system->texture.get();
        // A new draw starts when the texture changes from the particle before. Textures A, A, B, A
        // give three draws of 2, 1 and 1 particles; joining the two runs of A would break the
        // back-to-front order.
        if (frame.particleDraws.empty() || frame.particleDraws.back().texture.get() != texture)
            frame.particleDraws.push_back(
                {b.system->texture, static_cast<std::uint32_t>(frame.particles.size()), 0});
        frame.particles.push_back({{p.position.x, p.position.y, p.position.z, p.size},
                                   {p.color.r, p.color.g, p.color.b, p.color.a}});
        ++frame.particleDraws.back().count;
    }
    _stats.particles = static_cast<int>(frame.particles.size());
}

// Chooses the scale for the coming frame: the fixed setting, or the dynamic controller's value,
// moved on by the previous frame's time.
void RenderService::UpdateRenderScale() {
    const float top = std::clamp(_settings.renderScale, 0.25f, 1.0f);
    if (!_settings.dynamicResolution) {
        _scale = top;
        _dynamicOn = false;
        return;
    }
    // When dynamic resolution is switched on it starts from the top scale, and the last time is
    // discarded, since it was measured before the controller was in charge.
    if (!_dynamicOn) {
        _dynamic.Reset(top);
        _dynamicOn = true;
        _lastFrameMs = -1.0;
    }
    // The bottom cannot exceed the top: a minimum of 0.9 with a render scale of 0.7 gives 0.7 for
    // both. The clamp below needs that order.
    const float bottom = std::clamp(_settings.minRenderScale, 0.25f, top);
    // A negative time means that nothing has been measured yet, so the controller is left as it
    // is.
    if (_lastFrameMs >= 0.0) _dynamic.Update(_lastFrameMs, _settings.targetFrameMs, bottom, top);
    // Clamped again because the limits may have changed in a frame that skipped the update.
    _scale = std::clamp(_dynamic.Scale(), bottom, top);
}

void RenderService::SetFrameClock(std::function<std::int64_t()> clock) {
    // An empty function brings back the steady clock, so `_clock` can be called without a check.
    _clock = clock ? std::move(clock) : NowNs;
}

// Marks the start of the measured time; Render takes the difference once its work is done. Call it
// before the rest of the frame's work if that is to count toward the target.
void RenderService::BeginFrame() { _frameStartNs = _clock(); }

void RenderService::Render() {
    PhaseTimer submit(FramePhase::RenderSubmit);
    // Has to come before BuildFrame, which sizes the scene by `_scale`. The time it uses is that
    // of the previous frame.
    UpdateRenderScale();
    BuildFrame(*_frame);
    const UiDrawList& ui = UiDrawList::Current();
    _stats.uiQuads = static_cast<int>(ui.quads.size());
    if (_headless) {
        // Headless frames are timed as well, so the dynamic scale keeps responding. A start of 0
        // counts as no start. Nanoseconds times 1e-6 are milliseconds: 16,000,000 gives 16.
        if (_frameStartNs > 0) _lastFrameMs = static_cast<double>(_clock() - _frameStartNs) * 1e-6;
        return;
    }
    _window->MakeCurrent();
    // The backend times its passes (and the instance upload, as submit work) itself.
    submit.Stop();
    _backend->Draw(*_frame, ui);
    _backend->Present();
    // Taken after Present, so any time spent waiting there counts as part of the frame.
    if (_frameStartNs > 0) _lastFrameMs = static_cast<double>(_clock() - _frameStartNs) * 1e-6;
}

bool RenderService::ReadLastFrame(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    if (_headless) return false;
    // Another context may have been made current since the last draw, and reading the picture
    // needs this window's.
    _window->MakeCurrent();
    return _backend->ReadLastFrame(width, height, rgba);
}

// Reads the last frame back and writes it as a PNG. Failures are logged and returned as false; no
// new frame is drawn for it.
bool RenderService::SaveScreenshot(const std::string& pngPath) {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    if (!ReadLastFrame(width, height, rgba)) {
        Log::Error(
            "Screenshot: no frame to save to '" + pngPath + "' (" +
            (_headless ? std::string("headless runs draw nothing") : std::string("nothing drawn yet")) + ")");
        return false;
    }
    // Four channels and a stride of width * 4 bytes, as the rows are tightly packed RGBA8. They
    // come top row first, the order the writer expects, so no flip is needed. It returns 0 on
    // failure.
    if (stbi_write_png(pngPath.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        Log::Error("Screenshot: cannot write '" + pngPath + "'");
        return false;
    }
    Log::Info("Screenshot: wrote " + pngPath + " (" + std::to_string(width) + "x" + std::to_string(height) +
              ")");
    return true;
}

// Convenience for callers without a service at hand: it uses the current world's, and a missing
// world or service is logged and returns false.
bool SaveScreenshot(const std::string& pngPath) {
    World* world = World::CurrentOrNull();
    RenderService* service = world ? world->GetService<RenderService>() : nullptr;
    if (!service) {
        Log::Error("Screenshot: no renderer to take '" + pngPath + "' from");
        return false;
    }
    return service->SaveScreenshot(pngPath);
}

}  // namespace Engine
