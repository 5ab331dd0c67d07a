#include "platform/animation/SoldierRig.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/animation/SoldierClips.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace Engine {
namespace {

constexpr const char* kDefaultDescription = "animation/soldier_rig.json";

// One generated mesh per shape, size and detail, shared by every soldier. The coarse one has
// about a third of the round parts' vertices: drawn far away and into the shadow map, where a
// limb is a pixel or a texel or two across.
std::shared_ptr<Mesh> PartMesh(const RigPart& part, bool coarse) {
    using Key = std::tuple<int, float, float, float, float, float, bool>;
    static std::map<Key, std::shared_ptr<Mesh>> cache;
    const Key key{static_cast<int>(part.shape),
                  part.size.x,
                  part.size.y,
                  part.size.z,
                  part.radius,
                  part.height,
                  coarse};
    auto& mesh = cache[key];
    if (!mesh) {
        switch (part.shape) {
            case RigShape::Box:
                mesh = Mesh::Cube(part.size);
                break;
            case RigShape::Capsule:
                mesh = Mesh::Capsule(part.radius, part.height, coarse ? 6 : 12);
                break;
            case RigShape::Sphere:
                mesh = coarse ? Mesh::Sphere(part.radius, 7, 5) : Mesh::Sphere(part.radius, 14, 10);
                break;
            case RigShape::Cylinder:
                mesh = Mesh::Cylinder(part.radius, part.height, coarse ? 6 : 10);
                break;
        }
    }
    return mesh;
}

// Every part of a soldier in one mesh, each vertex in the space of the bone it rides (the human
// bones by HumanBodyBones index, then the prop rifle) and coloured from the palette. One mesh per
// description, palette and rifle, shared by every soldier drawn with them.
std::shared_ptr<Mesh> SkinMesh(const std::shared_ptr<SoldierRigDescription>& d, const std::string& palette,
                               bool rifle, bool coarse) {
    struct Entry {
        std::weak_ptr<SoldierRigDescription> description;
        std::string palette;
        bool rifle;
        bool coarse;
        std::weak_ptr<Mesh> mesh;
    };
    static std::vector<Entry> cache;
    for (const Entry& e : cache)
        if (e.description.lock() == d && e.palette == palette && e.rifle == rifle && e.coarse == coarse)
            if (auto mesh = e.mesh.lock()) return mesh;
    std::erase_if(cache, [](const Entry& e) { return e.description.expired() || e.mesh.expired(); });
    auto mesh = std::make_shared<Mesh>();
    const auto add = [&](const RigPart& part, int bone) {
        const std::size_t first = mesh->uv.size();
        const Mesh& local = *PartMesh(part, coarse);
        mesh->Append(local, Matrix4x4::TRS(part.center, Quaternion::Euler(part.euler), part.scale),
                     d->PaletteColor(palette, part.color), bone);
        // A capsule's v counts its rows, so its straight body, most of a limb, would get one
        // seventh of the texture's height: v by height instead, so cloth keeps its proportions.
        if (part.shape == RigShape::Capsule && part.height > 0.0f)
            for (std::size_t i = 0; i < local.vertices.size(); ++i)
                mesh->uv[first + i].y = std::clamp(local.vertices[i].y / part.height + 0.5f, 0.0f, 1.0f);
        // The part's own uv (0..1 over the primitive) squeezed into its region of the atlas (one
        // texel for a palette the description lacks, which is drawn white anyway).
        const RigRegion* region = d->Region(palette, part.region);
        const RigRegion none{{0.5f, 0.5f}, {0.5f, 0.5f}};
        const RigRegion& r = region ? *region : none;
        for (std::size_t i = first; i < mesh->uv.size(); ++i)
            mesh->uv[i] = {r.min.x + (r.max.x - r.min.x) * mesh->uv[i].x,
                           r.min.y + (r.max.y - r.min.y) * mesh->uv[i].y};
    };
    for (const RigPart& part : d->parts)
        if (const auto bone = static_cast<int>(part.bone); bone >= 0 && bone < kHumanBoneCount)
            add(part, bone);
    if (rifle)
        for (const RigPart& part : d->rifleParts) add(part, kHumanBoneCount);
    cache.push_back({d, palette, rifle, coarse, mesh});
    return mesh;
}

// The renderer multiplies texture and colour in linear light (colours taken to the power 2.2), so
// this tint cancels the atlas's mean: a part's palette colour stays its average colour, and is
// exactly what it shows far away, where the renderer draws a texture's mean instead of its texels.
Color AtlasGain(const std::shared_ptr<Texture>& atlas) {
    struct Entry {
        std::weak_ptr<Texture> texture;
        std::uint64_t version;
        Color gain;
    };
    static std::vector<Entry> cache;
    for (const Entry& e : cache)
        if (e.texture.lock() == atlas && e.version == atlas->Version()) return e.gain;
    const std::vector<std::uint8_t>& rgba = atlas->Pixels();
    double sum[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (std::size_t k = 0; k < 3; ++k) sum[k] += std::pow(rgba[i + k] / 255.0, 2.2);
    const double count = static_cast<double>(rgba.size() / 4);
    float gain[3] = {1.0f, 1.0f, 1.0f};
    for (std::size_t k = 0; count > 0.0 && k < 3; ++k)
        gain[k] = static_cast<float>(std::pow(std::max(sum[k] / count, 1e-3), -1.0 / 2.2));
    std::erase_if(cache, [&](const Entry& e) { return e.texture.expired() || e.texture.lock() == atlas; });
    cache.push_back({atlas, atlas->Version(), {gain[0], gain[1], gain[2], 1.0f}});
    return cache.back().gain;
}

}  // namespace

void SoldierRig::Reflect(TypeBuilder<SoldierRig>& t) {
    t.Field("description", &SoldierRig::description)
        .Field("palette", &SoldierRig::palette)
        .Field("rifle", &SoldierRig::rifle)
        .Field("ragdoll", &SoldierRig::ragdoll)
        .Field("ragdollPerBone", &SoldierRig::ragdollPerBone)
        .Field("ragdollLayer", &SoldierRig::ragdollLayer)
        .Field("castShadows", &SoldierRig::castShadows);
}

void SoldierRig::Awake() { Build(); }

int SoldierRig::FindClip(std::string_view name) const { return SoldierClipLibrary::Find(name); }

void SoldierRig::SampleClip(int clip, const ClipSampleInput& input, HumanPose& out) const {
    if (_description) _description->Clips().Sample(clip, input, out);
}

void SoldierRig::Build() {
    if (_built) return;
    World* world = GetNode().GetWorld();
    if (!world) return;
    _built = true;
    // A default rig that failed to load is not tried again by every soldier: its loader wrote the
    // one line saying why, and one more says what follows.
    static std::string failedUnder;  // content root of the failed load
    _description = description;
    if (!_description && failedUnder != Assets::ContentRoot()) {
        _description = Assets::Load<SoldierRigDescription>(kDefaultDescription);
        if (!_description) {
            failedUnder = Assets::ContentRoot();
            Log::Error("SoldierRig: no rig description for '" + GetNode().Name() +
                       "' (nor for any other soldier); the soldiers stay invisible");
        }
    }
    if (!_description) return;
    const SoldierRigDescription& d = *_description;
    SetSkeleton(d.skeleton);

    std::array<Node*, kHumanBoneCount> bones{};
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const auto bone = static_cast<HumanBodyBones>(i);
        const int parent = kHumanBoneParent[static_cast<std::size_t>(i)];
        Node* parentNode = parent < 0 ? &GetNode() : bones[static_cast<std::size_t>(parent)];
        Node* n = world->CreateNode(std::string(HumanBoneName(bone)), parentNode);
        n->SetLocalPosition(d.skeleton.restOffsets[static_cast<std::size_t>(i)]);
        n->SetLayer(GetNode().Layer());
        bones[static_cast<std::size_t>(i)] = n;
        SetBone(bone, n);
    }

    Node* hand = bones[static_cast<std::size_t>(HumanBodyBones::RightHand)];
    Node* socket = world->CreateNode("WeaponSocket", hand);
    socket->SetLocalPosition(d.weaponGrip);
    _socket = Ref<Node>(socket);

    BuildVisuals(d);
    if (ragdoll) BuildRagdoll(d);
    // Start in the rest pose the animator would otherwise write on its first frame.
    WritePose(HumanPose::Rest());
    AttachSockets();
}

Node* SoldierRig::Socket(std::string_view name) const {
    if (name == "WeaponSocket") return _socket.Get();
    return AnimationRig::Socket(name);
}

void SoldierRig::BuildVisuals(const SoldierRigDescription& d) {
    World& world = *GetNode().GetWorld();
    // The body is one skinned renderer over the bones (and the rifle), not a renderer per part.
    std::vector<Ref<Node>> bones;
    for (int i = 0; i < kHumanBoneCount; ++i) bones.emplace_back(Bone(static_cast<HumanBodyBones>(i)));
    if (rifle) {
        Node* prop = world.CreateNode("Rifle", _socket.Get());
        _rifle = Ref<Node>(prop);
        bones.emplace_back(prop);
        Node* support = world.CreateNode("SupportGrip", prop);
        support->SetLocalPosition(d.supportGrip);
        support->SetLocalRotation(Quaternion::Euler(d.supportGripEuler));
        _support = Ref<Node>(support);
    }
    Node* body = world.CreateNode("Body", &GetNode());
    body->SetLayer(GetNode().Layer());
    auto* renderer = body->AddComponent<MeshRenderer>();
    renderer->mesh = SkinMesh(_description, LookOf(d), rifle, false);
    renderer->lodMesh = SkinMesh(_description, LookOf(d), rifle, true);
    // Without the atlas (none named, or it failed to load with its own error line) the parts keep
    // their plain palette colours.
    if (!d.atlas.empty())
        if (auto atlas = Assets::Load<Texture>(d.atlas)) {
            renderer->material.color = AtlasGain(atlas);
            renderer->material.mainTexture = std::move(atlas);
        }
    renderer->castShadows = castShadows;
    renderer->bones = std::move(bones);
}

const std::string& SoldierRig::LookOf(const SoldierRigDescription& d) const {
    if (d.palettes.empty() || d.palettes.contains(palette)) return palette;
    const auto player = d.palettes.find("player");
    const std::string& fallback = player != d.palettes.end() ? player->first : d.palettes.begin()->first;
    // Once per description and name: every soldier of a mistyped template would say the same.
    static std::vector<std::pair<std::string, std::string>> told;
    const std::pair<std::string, std::string> key{d.Path(), palette};
    if (std::find(told.begin(), told.end(), key) == told.end()) {
        told.push_back(key);
        Log::Error("SoldierRig: '" + GetNode().Name() + "' asks for palette '" + palette + "', which " +
                   d.Path() + " lacks; drawn in '" + fallback + "'");
    }
    return fallback;
}

void SoldierRig::BuildRagdoll(const SoldierRigDescription& d) {
    const int layer = ragdollLayer >= 0 && ragdollLayer < 32 ? ragdollLayer : GetNode().Layer();
    const auto addBody = [](Node& node, float mass) {
        auto* rb = node.AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->mass = mass;
        rb->drag = 0.1f;
        rb->angularDrag = 0.5f;
    };
    if (!ragdollPerBone) {
        float mass = 0.0f;
        for (const RigBody& body : d.bodies) mass += body.mass;
        if (Node* hips = Bone(HumanBodyBones::Hips); hips && mass > 0.0f) addBody(*hips, mass);
    }
    for (const RigBody& body : d.bodies) {
        Node* bone = Bone(body.bone);
        if (!bone) continue;
        bone->SetLayer(layer);
        if (ragdollPerBone) addBody(*bone, body.mass);
        switch (body.shape) {
            case RigShape::Box: {
                auto* c = bone->AddComponent<BoxCollider>();
                c->center = body.center;
                c->size = body.size;
                break;
            }
            case RigShape::Sphere: {
                auto* c = bone->AddComponent<SphereCollider>();
                c->center = body.center;
                c->radius = body.radius;
                break;
            }
            case RigShape::Capsule:
            case RigShape::Cylinder: {
                auto* c = bone->AddComponent<CapsuleCollider>();
                c->center = body.center;
                c->radius = body.radius;
                c->height = body.height;
                c->direction = 1;
                break;
            }
        }
    }
}

}  // namespace Engine
