/*
 * Fills the type registry with the render enums, components and the material record, and gives the
 * asset system one loader per asset type. A loader takes a path and returns a finished asset, or
 * nullptr once an error has come up. Meshes are built in code from a name; materials and terrains
 * go through ReadJson and Numbers, which check the shape of the data before a value is used. A
 * material asks the asset system for its texture, and a terrain does so for its layers, so the
 * texture loader must be registered by the time either is loaded.
 */
#include "platform/render/RenderTypes.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Terrain.h"
#include "platform/render/TerrainData.h"

namespace Engine {
namespace {

// Matched with exact case, and only at the very start of a path.
constexpr std::string_view kPrimitivePrefix = "primitive:";

// An unknown name gives nullptr without a log line; LoadMesh reports it, since it still has the
// full path.
std::shared_ptr<Mesh> Primitive(const std::string& name) {
    // The round ones with half the segments for the shadow map: a tree's crown of 2 m strays
    // from its sphere there by less than a texel.
    const auto withCoarse = [](std::shared_ptr<Mesh> mesh, std::shared_ptr<Mesh> coarse) {
        // The full mesh owns its coarse one, so the caller keeps a single pointer and both live
        // equally long.
        mesh->coarse = std::move(coarse);
        return mesh;
    };
    if (name == "cube") return Mesh::Cube();
    if (name == "sphere") return withCoarse(Mesh::Sphere(), Mesh::Sphere(0.5f, 10, 8));
    if (name == "capsule") return withCoarse(Mesh::Capsule(), Mesh::Capsule(0.5f, 2.0f, 8));
    if (name == "cylinder") return withCoarse(Mesh::Cylinder(), Mesh::Cylinder(0.5f, 2.0f, 8));
    if (name == "plane") return Mesh::Plane();
    if (name == "quad") return Mesh::Quad();
    return nullptr;
}

// No file is opened here. Searching backwards from position 0 can match only at the start, so this
// is a prefix test: "primitive:cube" loses its 10 leading characters and Primitive gets "cube".
std::shared_ptr<Asset> LoadMesh(const std::string& path) {
    if (path.rfind(kPrimitivePrefix, 0) == 0) {
        auto mesh = Primitive(path.substr(kPrimitivePrefix.size()));
        if (!mesh)
            Log::Error("Mesh: unknown primitive '" + path +
                       "' (cube, sphere, capsule, cylinder, plane and quad exist)");
        return mesh;
    }
    Log::Error("Mesh: '" + path + "' is not a primitive name (\"primitive:cube\" and the like)");
    return nullptr;
}

// `what` only labels the error line. After false, `out` may hold a discarded or non-object value,
// so callers return at once. Insisting on an object at the top lets them look up fields by key.
bool ReadJson(const std::string& path, const char* what, nlohmann::json& out) {
    std::ifstream in(Assets::ContentPath(path));
    if (!in) {
        Log::Error(std::string(what) + ": cannot open '" + path + "'");
        return false;
    }
    // The last argument turns exceptions off: bad syntax yields a discarded value, which the next
    // check catches.
    out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        Log::Error(std::string(what) + ": '" + path + "' is not a JSON object");
        return false;
    }
    return true;
}

/// Reads an array of 2 to 4 numbers into `out`; false when the value has another shape.
bool Numbers(const nlohmann::json& v, float* out, std::size_t minCount, std::size_t maxCount) {
    // The size is checked before anything is written, so `out` needs room for maxCount floats and
    // no more. Entries beyond the array's length keep what the caller put there, and a non-number
    // midway leaves the earlier ones overwritten.
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

// Every field is optional and keeps Material's own default when absent; unknown keys are ignored.
// A field that is present but malformed fails the whole material, so no half-read one is handed
// out.
std::shared_ptr<Asset> LoadMaterial(const std::string& path) {
    nlohmann::json j;
    if (!ReadJson(path, "Material", j)) return nullptr;
    auto material = std::make_shared<Material>();
    auto bad = [&](const char* field) {
        Log::Error("Material: '" + path + "' field '" + field + "' has the wrong shape");
        return nullptr;
    };
    if (j.contains("color")) {
        // Alpha starts at 1 because three numbers are enough: [0.5, 0.2, 0.1] becomes (0.5, 0.2,
        // 0.1, 1).
        float c[4] = {1, 1, 1, 1};
        if (!Numbers(j["color"], c, 3, 4)) return bad("color");
        material->color = {c[0], c[1], c[2], c[3]};
    }
    if (j.contains("tiling")) {
        float t[2];
        if (!Numbers(j["tiling"], t, 2, 2)) return bad("tiling");
        material->mainTextureScale = {t[0], t[1]};
    }
    if (j.contains("offset")) {
        float t[2];
        if (!Numbers(j["offset"], t, 2, 2)) return bad("offset");
        material->mainTextureOffset = {t[0], t[1]};
    }
    if (j.contains("worldTile")) {
        const auto& t = j["worldTile"];
        // The type test must come first, as get<float>() throws on a string. Zero is accepted,
        // negative numbers are not.
        if (!t.is_number() || !(t.get<float>() >= 0.0f)) return bad("worldTile");
        material->worldTile = t.get<float>();
    }
    if (j.contains("emission")) {
        const auto& e = j["emission"];
        if (!e.is_number() || !(e.get<float>() >= 0.0f)) return bad("emission");
        material->emission = e.get<float>();
    }
    if (j.contains("mainTexture")) {
        if (!j["mainTexture"].is_string()) return bad("mainTexture");
        material->mainTexture = Assets::Load<Texture>(j["mainTexture"].get<std::string>());
        if (!material->mainTexture) return nullptr;
    }
    return material;
}

/// A terrain file: {"size": [x, y, z], "heightmap": "textures/h.png", "splatmap":
/// "textures/s.png", "layers": [{"texture": "...", "tileSize": [4, 4]}, ...]}. The images are maps
/// seen from above with +z at the top; the heightmap's red channel is the height (0..1 of
/// size.y), the splatmap's red, green, blue and alpha are the weights of layers 0 to 3.
std::shared_ptr<Asset> LoadTerrain(const std::string& path) {
    nlohmann::json j;
    if (!ReadJson(path, "TerrainData", j)) return nullptr;
    auto data = std::make_shared<TerrainData>();
    auto bad = [&](const std::string& why) {
        Log::Error("TerrainData: '" + path + "': " + why);
        return nullptr;
    };
    if (j.contains("size")) {
        float s[3];
        // A height of 0 is allowed and gives flat ground; the two horizontal sizes must be above
        // 0.
        if (!Numbers(j["size"], s, 3, 3) || s[0] <= 0 || s[1] < 0 || s[2] <= 0)
            return bad("'size' must be three sizes");
        data->size = {s[0], s[1], s[2]};
    }
    if (!j.contains("heightmap") || !j["heightmap"].is_string())
        return bad("'heightmap' (an image path) is missing");
    // Read directly and not through Assets::Load, since the image is needed only until its samples
    // are copied into `heights`.
    auto heights = Texture::LoadFile(Assets::ContentPath(j["heightmap"].get<std::string>()));
    if (!heights) return nullptr;
    if (heights->Width() != heights->Height() || heights->Width() < 2)
        return bad("the heightmap must be square");
    data->heightResolution = heights->Width();
    const int res = data->heightResolution;
    data->heights.resize(static_cast<std::size_t>(res) * static_cast<std::size_t>(res));
    // Image rows run from the top (+z) down while grid rows start at the lowest z, so rows are
    // flipped: with res 513, z = 0 reads image row 512.
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x)
            data->heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(res) +
                          static_cast<std::size_t>(x)] = heights->GetPixel(x, res - 1 - z).r;

    if (j.contains("layers")) {
        if (!j["layers"].is_array()) return bad("'layers' must be a list");
        // List order matters: a layer's index here picks its splatmap channel and its slot in each
        // cell of `alphamaps`.
        for (const auto& l : j["layers"]) {
            TerrainData::Layer layer;
            // Order matters: `l` is const, so indexing a key it lacks would be undefined
            // behaviour, not a null value.
            if (!l.is_object() || !l.contains("texture") || !l["texture"].is_string())
                return bad("a layer needs a 'texture'");
            layer.texture = Assets::Load<Texture>(l["texture"].get<std::string>());
            if (!layer.texture) return nullptr;
            if (l.contains("tileSize")) {
                float t[2];
                if (!Numbers(l["tileSize"], t, 2, 2) || t[0] <= 0 || t[1] <= 0)
                    return bad("a layer's 'tileSize' must be two sizes");
                layer.tileSize = {t[0], t[1]};
            }
            data->layers.push_back(layer);
        }
    }
    // Must follow the layer loop, as the count sets the stride of `alphamaps`. Without layers a
    // splatmap is neither required nor read.
    const std::size_t count = data->layers.size();
    if (count > 0) {
        if (!j.contains("splatmap") || !j["splatmap"].is_string())
            return bad("layers need a 'splatmap' image");
        auto splat = Texture::LoadFile(Assets::ContentPath(j["splatmap"].get<std::string>()));
        if (!splat) return nullptr;
        data->alphamapWidth = splat->Width();
        data->alphamapHeight = splat->Height();
        // The zero fill is what layers from the fifth on keep, since an image has only four
        // channels to give.
        data->alphamaps.assign(static_cast<std::size_t>(splat->Width() * splat->Height()) * count, 0.0f);
        for (int z = 0; z < splat->Height(); ++z)
            for (int x = 0; x < splat->Width(); ++x) {
                const Color c = splat->GetPixel(x, splat->Height() - 1 - z);
                const float w[4] = {c.r, c.g, c.b, c.a};
                float total = 0.0f;
                // Only channels that have a layer are summed, so the rest cannot dilute the
                // weights. With two layers, a pixel of 0.6, 0.2, 0.2, 1 totals 0.8 and gives 0.75
                // and 0.25.
                for (std::size_t l = 0; l < std::min<std::size_t>(4, count); ++l) total += w[l];
                // A cell's weights lie side by side: at width 4 with 3 layers, x = 2, z = 1 starts
                // at (4 + 2) * 3 = 18.
                float* cell = &data->alphamaps[(static_cast<std::size_t>(z * splat->Width() + x)) * count];
                // Dividing by the total makes the weights sum to 1. A pixel with no weight goes
                // wholly to layer 0, which keeps that sum and avoids dividing by zero.
                for (std::size_t l = 0; l < std::min<std::size_t>(4, count); ++l)
                    cell[l] = total > 0.0f ? w[l] / total : (l == 0 ? 1.0f : 0.0f);
            }
    }
    return data;
}

}  // namespace

void RegisterRenderTypes() {
    Registry::Enum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                          {"SolidColor", CameraClearFlags::SolidColor}});
    Registry::Enum<LightShadows>(
        "LightShadows",
        {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});
    // The compiler does not tie this list to the enum; a new mode needs its pair added here too.
    Registry::Enum<FogMode>("FogMode", {{"Linear", FogMode::Linear},
                                        {"Exponential", FogMode::Exponential},
                                        {"ExponentialSquared", FogMode::ExponentialSquared}});
    // LoadMaterial reads its own JSON keys and does not use this registration, so a new field has
    // to be handled there as well.
    Registry::Register<Material>("Material");
    Registry::Register<Camera>("Camera");
    Registry::Register<MeshRenderer>("MeshRenderer");
    Registry::Register<Light>("Light");
    Registry::Register<RenderSettings>("RenderSettings");
    Registry::Register<Terrain>("Terrain");
    Registry::Register<ParticleSystem>("ParticleSystem");

    // The lambda turns the content path into the absolute one LoadFile expects, and its stated
    // return type converts the texture pointer to an Asset pointer.
    Assets::RegisterLoader<Texture>([](const std::string& path) -> std::shared_ptr<Asset> {
        return Texture::LoadFile(Assets::ContentPath(path));
    });
    Assets::RegisterLoader<Mesh>(LoadMesh);
    Assets::RegisterLoader<Material>(LoadMaterial);
    Assets::RegisterLoader<TerrainData>(LoadTerrain);
}

}  // namespace Engine
