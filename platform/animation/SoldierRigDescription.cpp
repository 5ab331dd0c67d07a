#include "platform/animation/SoldierRigDescription.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/animation/SoldierClips.h"
#include "platform/core/Log.h"

namespace Engine {
namespace {

using Json = nlohmann::json;

struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ContentError(where + ": " + what);
}

Vector3 Vec3(const Json& j, const char* key, Vector3 fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    const Json& v = j[key];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        Fail(where, std::string("'") + key + "' must be [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

float Number(const Json& j, const char* key, float fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) Fail(where, std::string("'") + key + "' must be a number");
    return j[key].get<float>();
}

HumanBodyBones Bone(const Json& j, const std::string& where) {
    HumanBodyBones bone{};
    if (!j.contains("bone") || !j["bone"].is_string() ||
        !HumanBoneFromName(j["bone"].get<std::string>(), bone))
        Fail(where, "needs a 'bone' naming one of the humanoid bones");
    return bone;
}

RigShape Shape(const Json& j, const std::string& where) {
    const std::string name =
        j.contains("shape") && j["shape"].is_string() ? j["shape"].get<std::string>() : "";
    if (name == "box") return RigShape::Box;
    if (name == "capsule") return RigShape::Capsule;
    if (name == "sphere") return RigShape::Sphere;
    if (name == "cylinder") return RigShape::Cylinder;
    Fail(where, "needs a 'shape' (box, capsule, sphere or cylinder)");
}

RigPart Part(const Json& j, const std::string& where, bool needsBone) {
    if (!j.is_object()) Fail(where, "must be an object");
    RigPart part;
    if (needsBone) part.bone = Bone(j, where);
    part.shape = Shape(j, where);
    part.center = Vec3(j, "center", {}, where);
    part.euler = Vec3(j, "euler", {}, where);
    part.size = Vec3(j, "size", Vector3::One(), where);
    part.scale = Vec3(j, "scale", Vector3::One(), where);
    part.radius = Number(j, "radius", 0.1f, where);
    part.height = Number(j, "height", 0.2f, where);
    if (j.contains("color")) {
        if (!j["color"].is_string()) Fail(where, "'color' must name a palette slot");
        part.color = j["color"].get<std::string>();
    }
    return part;
}

const Json& List(const Json& root, const char* key, const std::string& where) {
    static const Json empty = Json::array();
    if (!root.contains(key)) return empty;
    if (!root[key].is_array()) Fail(where, std::string("'") + key + "' must be a list");
    return root[key];
}

}  // namespace

SoldierRigDescription::SoldierRigDescription() = default;
SoldierRigDescription::~SoldierRigDescription() = default;

Color SoldierRigDescription::PaletteColor(std::string_view palette, std::string_view slot) const {
    auto p = palettes.find(palette);
    if (p == palettes.end()) return Color::White();
    auto c = p->second.find(std::string(slot));
    return c == p->second.end() ? Color::White() : c->second;
}

const SoldierClipLibrary& SoldierRigDescription::Clips() const {
    std::call_once(_clipsOnce, [this] { _clips = std::make_unique<SoldierClipLibrary>(*this); });
    return *_clips;
}

std::shared_ptr<SoldierRigDescription> SoldierRigDescription::Parse(std::string_view json,
                                                                    const std::string& source,
                                                                    std::string& error) {
    auto d = std::make_shared<SoldierRigDescription>();
    try {
        const Json root = Json::parse(json.begin(), json.end());
        if (!root.is_object()) Fail(source, "the file must hold one JSON object");
        if (!root.contains("bones") || !root["bones"].is_object())
            Fail(source, "needs 'bones' (bone name to offset)");
        for (int i = 0; i < kHumanBoneCount; ++i) {
            const std::string name(HumanBoneName(static_cast<HumanBodyBones>(i)));
            if (!root["bones"].contains(name)) Fail(source, "'bones' lacks '" + name + "'");
            d->skeleton.restOffsets[static_cast<std::size_t>(i)] =
                Vec3(root["bones"], name.c_str(), {}, source + ": bones");
        }
        for (int i = 1; i < kHumanBoneCount; ++i)
            if (d->skeleton.restOffsets[static_cast<std::size_t>(i)].SqrMagnitude() < 1e-8f)
                Fail(source, "bone '" + std::string(HumanBoneName(static_cast<HumanBodyBones>(i))) +
                                 "' sits on its parent's joint (give it an offset)");
        d->weaponGrip = Vec3(root, "weaponGrip", d->weaponGrip, source);
        d->supportGrip = Vec3(root, "supportGrip", d->supportGrip, source);
        d->supportGripEuler = Vec3(root, "supportGripEuler", d->supportGripEuler, source);
        if (root.contains("palettes")) {
            if (!root["palettes"].is_object()) Fail(source, "'palettes' must map names to colour sets");
            for (const auto& [name, slots] : root["palettes"].items()) {
                const std::string where = source + ": palette '" + name + "'";
                if (!slots.is_object()) Fail(where, "must map slots to [r, g, b]");
                auto& out = d->palettes[name];
                for (const auto& [slot, c] : slots.items()) {
                    if (!c.is_array() || c.size() < 3 || c.size() > 4)
                        Fail(where, "slot '" + slot + "' must be [r, g, b] or [r, g, b, a]");
                    for (const Json& v : c)
                        if (!v.is_number()) Fail(where, "slot '" + slot + "' must hold numbers");
                    out[slot] = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                                 c.size() == 4 ? c[3].get<float>() : 1.0f};
                }
            }
        }
        const Json& parts = List(root, "parts", source);
        for (std::size_t i = 0; i < parts.size(); ++i)
            d->parts.push_back(Part(parts[i], source + ": part " + std::to_string(i), true));
        const Json& rifle = List(root, "rifle", source);
        for (std::size_t i = 0; i < rifle.size(); ++i)
            d->rifleParts.push_back(Part(rifle[i], source + ": rifle part " + std::to_string(i), false));
        const Json& ragdoll = List(root, "ragdoll", source);
        for (std::size_t i = 0; i < ragdoll.size(); ++i) {
            const std::string where = source + ": ragdoll body " + std::to_string(i);
            const RigPart shape = Part(ragdoll[i], where, true);
            RigBody body;
            body.bone = shape.bone;
            body.shape = shape.shape;
            body.center = shape.center;
            body.size = shape.size;
            body.radius = shape.radius;
            body.height = shape.height;
            body.mass = Number(ragdoll[i], "mass", 1.0f, where);
            if (!(body.mass > 0.0f)) Fail(where, "'mass' must be above 0");
            for (const RigBody& other : d->bodies)
                if (other.bone == body.bone) Fail(where, "a bone carries one ragdoll body at most");
            d->bodies.push_back(body);
        }
    } catch (const ContentError& e) {
        error = e.what();
        return nullptr;
    } catch (const Json::exception& e) {
        error = source + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    }
    d->SetPath(source);
    return d;
}

void RegisterSoldierRigDescriptionLoader() {
    Assets::RegisterLoader<SoldierRigDescription>([](const std::string& path) -> std::shared_ptr<Asset> {
        std::ifstream in(Assets::ContentPath(path), std::ios::binary);
        if (!in) {
            Log::Error("SoldierRig: cannot read '" + path + "'");
            return nullptr;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto d = SoldierRigDescription::Parse(text.str(), path, error);
        if (!d) Log::Error("SoldierRig: " + error);
        return d;
    });
}

}  // namespace Engine
