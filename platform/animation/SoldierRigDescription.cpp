/*
 * Turns JSON text into a soldier rig and answers colour and atlas lookups on the result. Parse
 * fills one object in a fixed order: bones, grips, palettes, parts, rifle, atlas, ragdoll. The
 * atlas step checks names gathered by the steps before it, so it can't move ahead of them. The
 * small readers at the top report bad content through Fail, and Parse turns the resulting
 * exception into a null result with a message. The registered loader reads the file, hands its
 * text to Parse and logs that message.
 */
#include "platform/animation/SoldierRigDescription.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/animation/JsonRead.h"
#include "platform/animation/SoldierClips.h"
#include "platform/core/Log.h"

namespace Engine {
namespace {

using namespace AnimationJson;

HumanBodyBones Bone(const Json& j, const std::string& where) {
    // The lookup writes its answer into this variable, and the value is returned only if the
    // lookup reported success.
    HumanBodyBones bone{};
    if (!j.contains("bone") || !j["bone"].is_string() ||
        !HumanBoneFromName(j["bone"].get<std::string>(), bone))
        Fail(where, "needs a 'bone' naming one of the humanoid bones");
    return bone;
}

RigShape Shape(const Json& j, const std::string& where) {
    // A missing or non-string shape takes the same path as an unknown name and ends in the failure
    // below.
    const std::string name =
        j.contains("shape") && j["shape"].is_string() ? j["shape"].get<std::string>() : "";
    if (name == "box") return RigShape::Box;
    if (name == "capsule") return RigShape::Capsule;
    if (name == "sphere") return RigShape::Sphere;
    if (name == "cylinder") return RigShape::Cylinder;
    // No return follows, so this relies on Fail leaving by exception.
    Fail(where, "needs a 'shape' (box, capsule, sphere or cylinder)");
}

// A rig of soldier size: metres, not kilometres. Outside the range the whole file is refused.
void Within(float value, float min, float max, const std::string& where, const std::string& key) {
    // Tests for being inside rather than outside: a NaN fails both comparisons and is refused too.
    // Both ends are allowed.
    if (value >= min && value <= max) return;
    std::ostringstream text;
    text << "'" << key << "' must be from " << min << " to " << max << ", got " << value;
    Fail(where, text.str());
}

void Within(Vector3 v, float min, float max, const std::string& where, const std::string& key) {
    for (const float c : {v.x, v.y, v.z}) Within(c, min, max, where, key);
}

// Reads the fields that visible parts, rifle parts and ragdoll bodies share, so all three get the
// same defaults and limits. Without needsBone, as for the rifle, any 'bone' in the JSON is ignored
// and the field keeps its default.
RigPart Part(const Json& j, const std::string& where, bool needsBone) {
    if (!j.is_object()) Fail(where, "must be an object");
    RigPart part;
    if (needsBone) part.bone = Bone(j, where);
    part.shape = Shape(j, where);
    part.center = Vector3Or(j, "center", {}, where);
    part.euler = Vector3Or(j, "euler", {}, where);
    part.size = Vector3Or(j, "size", Vector3::One(), where);
    part.scale = Vector3Or(j, "scale", Vector3::One(), where);
    part.radius = NumberOr(j, "radius", 0.1f, where);
    part.height = NumberOr(j, "height", 0.2f, where);
    if (j.contains("color")) {
        if (!j["color"].is_string()) Fail(where, "'color' must name a palette slot");
        part.color = j["color"].get<std::string>();
    }
    if (j.contains("region")) {
        if (!j["region"].is_string()) Fail(where, "'region' must name an atlas region");
        part.region = j["region"].get<std::string>();
    }
    // The checks run on the final values, defaults included. A zero size, scale, radius or height
    // passes because the lower bound is inclusive.
    Within(part.center, -10.0f, 10.0f, where, "center");
    Within(part.size, 0.0f, 10.0f, where, "size");
    Within(part.scale, 0.0f, 100.0f, where, "scale");
    Within(part.radius, 0.0f, 10.0f, where, "radius");
    Within(part.height, 0.0f, 10.0f, where, "height");
    return part;
}

// "atlas": {"texture": path, "size": [w, h], "regions": {name: [x, y, w, h]}}, rectangles in
// pixels from the image's top left as the texture tool draws them. With an atlas every part names
// a region, and every region a part or a palette names must exist: a soldier textured from the
// wrong corner is a content fault.
void ReadAtlas(const Json& j, const std::string& source, SoldierRigDescription& d) {
    const std::string where = source + ": atlas";
    if (!j.is_object() || !j.contains("texture") || !j["texture"].is_string() || !j.contains("regions") ||
        !j["regions"].is_object())
        Fail(where, "needs 'texture' (a path), 'size' [w, h] and 'regions' (name to [x, y, w, h])");
    // One branch is an existing value and the other a temporary, so the expression yields a copy,
    // which the const reference keeps alive to the end of the function. A missing size becomes
    // JSON null and fails the array test next.
    const Json& size = j.contains("size") ? j["size"] : Json();
    // The order matters: array and length are tested before indexing, and the integer type before
    // the values are read as int.
    if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
        !size[1].is_number_integer() || size[0].get<int>() < 8 || size[1].get<int>() < 8 ||
        size[0].get<int>() > 8192 || size[1].get<int>() > 8192)
        Fail(where, "'size' must be [w, h] in pixels, 8 to 8192");
    const auto w = static_cast<float>(size[0].get<int>());
    const auto h = static_cast<float>(size[1].get<int>());
    for (const auto& [name, r] : j["regions"].items()) {
        bool ok = r.is_array() && r.size() == 4;
        // The loop condition includes ok, so nothing is indexed unless r is an array of four, and
        // the first non-number ends the loop.
        for (std::size_t i = 0; ok && i < 4; ++i) ok = r[i].is_number();
        if (!ok) Fail(where, "region '" + name + "' must be [x, y, w, h] in pixels");
        const float x = r[0].get<float>(), y = r[1].get<float>(), rw = r[2].get<float>(),
                    rh = r[3].get<float>();
        // Four pixels is the least width and height; the inset below takes two of them and still
        // leaves an area to sample.
        if (!(x >= 0.0f && y >= 0.0f && rw >= 4.0f && rh >= 4.0f && x + rw <= w && y + rh <= h))
            Fail(where,
                 "region '" + name + "' must lie inside the atlas and be at least 4 pixels wide and high");
        // In by a texel on each side; uv's v runs up from the image's bottom row.
        d.regions[name] = {{(x + 1.0f) / w, 1.0f - (y + rh - 1.0f) / h},
                           {(x + rw - 1.0f) / w, 1.0f - (y + 1.0f) / h}};
    }
    // A palette name must lead straight to a rectangle. An alias of an alias is refused here,
    // matching Region(), which follows a single step.
    for (const auto& [palette, aliases] : d.paletteRegions)
        for (const auto& [alias, region] : aliases)
            if (!d.regions.contains(region))
                Fail(source + ": palette '" + palette + "'",
                     "'" + alias + "' names no atlas region ('" + region + "')");
    // Must be set before the checks below: Region() returns nullptr while the atlas path is empty,
    // so palette-mapped names would all be refused.
    d.atlas = j["texture"].get<std::string>();
    const auto check = [&](const std::vector<RigPart>& parts, const char* kind) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string& region = parts[i].region;
            if (region.empty())
                Fail(source + ": " + kind + " " + std::to_string(i), "needs a 'region' of the atlas");
            // A direct region name is enough for every palette, since any alias hiding it was
            // checked above. Other names have to resolve in each palette: if "cloth" is mapped by
            // one palette and not by a second, the second one fails the file.
            if (d.regions.contains(region)) continue;
            for (const auto& [palette, slots] : d.palettes)
                if (!d.Region(palette, region))
                    Fail(source + ": " + kind + " " + std::to_string(i),
                         "region '" + region + "' is no atlas region, nor one palette '" + palette +
                             "' names");
        }
    };
    check(d.parts, "part");
    check(d.rifleParts, "rifle part");
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// SoldierClipLibrary, and destroying the unique_ptr to it needs the full type.
SoldierRigDescription::SoldierRigDescription() = default;
SoldierRigDescription::~SoldierRigDescription() = default;

Color SoldierRigDescription::PaletteColor(std::string_view palette, std::string_view slot) const {
    auto p = palettes.find(palette);
    if (p == palettes.end()) return Color::White();
    // The inner colour map has the default comparator and needs a std::string key; the outer one
    // has std::less<> and takes the view directly.
    auto c = p->second.find(std::string(slot));
    return c == p->second.end() ? Color::White() : c->second;
}

// The pointer refers to an entry of the regions map, so it is good only as long as this
// description and that entry exist.
const RigRegion* SoldierRigDescription::Region(std::string_view palette, std::string_view region) const {
    if (atlas.empty() || region.empty()) return nullptr;
    // Replaces the name when the palette maps it: "cloth" may become "camo_urban", whose rectangle
    // is then looked up. An unmapped name, or an unknown palette, leaves the name as it was.
    if (auto p = paletteRegions.find(palette); p != paletteRegions.end())
        if (auto alias = p->second.find(region); alias != p->second.end()) region = alias->second;
    auto r = regions.find(region);
    return r == regions.end() ? nullptr : &r->second;
}

const SoldierClipLibrary& SoldierRigDescription::Clips() const {
    // Threads arriving during the first call wait for it to finish. If building throws, the flag
    // stays unset and the next call tries again. Once built, the library isn't rebuilt, so the
    // description should be complete before the first call.
    std::call_once(_clipsOnce, [this] { _clips = std::make_unique<SoldierClipLibrary>(*this); });
    return *_clips;
}

std::shared_ptr<SoldierRigDescription> SoldierRigDescription::Parse(std::string_view json,
                                                                    const std::string& source,
                                                                    std::string& error) {
    // Everything is read into a fresh object that is dropped on failure, so a caller can't receive
    // a half-filled rig.
    auto d = std::make_shared<SoldierRigDescription>();
    try {
        const Json root = Json::parse(json.begin(), json.end());
        if (!root.is_object()) Fail(source, "the file must hold one JSON object");
        if (!root.contains("bones") || !root["bones"].is_object())
            Fail(source, "needs 'bones' (bone name to offset)");
        for (int i = 0; i < kHumanBoneCount; ++i) {
            const std::string name(HumanBoneName(static_cast<HumanBodyBones>(i)));
            // Absence is tested separately because the read below would otherwise fall back to a
            // zero offset without complaint.
            if (!root["bones"].contains(name)) Fail(source, "'bones' lacks '" + name + "'");
            d->skeleton.restOffsets[static_cast<std::size_t>(i)] =
                Vector3Or(root["bones"], name.c_str(), {}, source + ": bones");
            Within(d->skeleton.restOffsets[static_cast<std::size_t>(i)], -10.0f, 10.0f, source + ": bones",
                   name);
        }
        // Bone 0 is left out and may sit at the origin. The limit is on the squared length, so
        // 1e-8 means 0.0001 m. SolveTwoBone takes limb lengths from these offsets and gives up on
        // lengths under 0.00001.
        for (int i = 1; i < kHumanBoneCount; ++i)
            if (d->skeleton.restOffsets[static_cast<std::size_t>(i)].SqrMagnitude() < 1e-8f)
                Fail(source, "bone '" + std::string(HumanBoneName(static_cast<HumanBodyBones>(i))) +
                                 "' sits on its parent's joint (give it an offset)");
        // The member's present value is passed as the fallback, so a missing key keeps the default
        // given in the header.
        d->weaponGrip = Vector3Or(root, "weaponGrip", d->weaponGrip, source);
        d->supportGrip = Vector3Or(root, "supportGrip", d->supportGrip, source);
        d->supportGripEuler = Vector3Or(root, "supportGripEuler", d->supportGripEuler, source);
        if (root.contains("palettes")) {
            if (!root["palettes"].is_object()) Fail(source, "'palettes' must map names to colour sets");
            for (const auto& [name, slots] : root["palettes"].items()) {
                const std::string where = source + ": palette '" + name + "'";
                if (!slots.is_object()) Fail(where, "must map slots to [r, g, b]");
                // Creates the palette even if it holds no colours, so the atlas check still visits
                // a palette made up only of region names.
                auto& out = d->palettes[name];
                for (const auto& [slot, c] : slots.items()) {
                    if (c.is_string()) {  // a region name standing for an atlas region
                        // Stored apart from the colours: PaletteColor() doesn't see this slot and
                        // answers white for it.
                        d->paletteRegions[name][slot] = c.get<std::string>();
                        continue;
                    }
                    if (!c.is_array() || c.size() < 3 || c.size() > 4)
                        Fail(where, "slot '" + slot + "' must be [r, g, b], [r, g, b, a] or an atlas region");
                    for (const Json& v : c)
                        if (!v.is_number()) Fail(where, "slot '" + slot + "' must hold numbers");
                    // Alpha defaults to 1, so [0.2, 0.3, 0.1] is opaque.
                    out[slot] = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                                 c.size() == 4 ? c[3].get<float>() : 1.0f};
                }
            }
        }
        const Json& parts = ArrayOf(root, "parts", source);
        for (std::size_t i = 0; i < parts.size(); ++i)
            d->parts.push_back(Part(parts[i], source + ": part " + std::to_string(i), true));
        const Json& rifle = ArrayOf(root, "rifle", source);
        for (std::size_t i = 0; i < rifle.size(); ++i)
            d->rifleParts.push_back(Part(rifle[i], source + ": rifle part " + std::to_string(i), false));
        // Comes after palettes, parts and rifle because it checks the regions they name. Without
        // an atlas those names go unchecked and Region() answers nullptr.
        if (root.contains("atlas")) ReadAtlas(root["atlas"], source, *d);
        const Json& ragdoll = ArrayOf(root, "ragdoll", source);
        for (std::size_t i = 0; i < ragdoll.size(); ++i) {
            const std::string where = source + ": ragdoll body " + std::to_string(i);
            // Borrows the part reader for its checks, then copies over the fields a body has. The
            // index in the message counts ragdoll entries from 0.
            const RigPart shape = Part(ragdoll[i], where, true);
            RigBody body;
            body.bone = shape.bone;
            body.shape = shape.shape;
            body.center = shape.center;
            body.size = shape.size;
            body.radius = shape.radius;
            body.height = shape.height;
            body.mass = NumberOr(ragdoll[i], "mass", 1.0f, where);
            // Needed beside the range check, whose lower bound of 0 is inclusive and would let a
            // massless body through.
            if (!(body.mass > 0.0f)) Fail(where, "'mass' must be above 0");
            Within(body.mass, 0.0f, 1000.0f, where, "mass");
            // Compares against the bodies accepted so far, so of two entries for one bone the
            // later one is named in the error.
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
    // The return type is spelled out because the lambda returns both nullptr and a pointer to the
    // derived type, from which no common type would be deduced.
    Assets::RegisterLoader<SoldierRigDescription>([](const std::string& path) -> std::shared_ptr<Asset> {
        std::ifstream in(Assets::ContentPath(path), std::ios::binary);
        if (!in) {
            Log::Error("SoldierRig: cannot read '" + path + "'");
            return nullptr;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        // Gets the path as the caller wrote it, not the resolved one used for opening, so messages
        // and the asset's stored path carry the content path.
        auto d = SoldierRigDescription::Parse(text.str(), path, error);
        if (!d) Log::Error("SoldierRig: " + error);
        return d;
    });
}

}  // namespace Engine
