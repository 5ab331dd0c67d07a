/*
 * Keeps one shared list of enabled mesh renderers and registers the designer fields of Material
 * and MeshRenderer. OnEnable appends the renderer and stores its index in _slot; OnDisable and the
 * destructor take it out in constant time. SIZE_MAX in _slot means not listed, which makes a
 * repeated removal harmless.
 */
#include "platform/render/MeshRenderer.h"

namespace Engine {
namespace {
std::vector<MeshRenderer*>& List() {
    static std::vector<MeshRenderer*> list;
    return list;
}
}  // namespace

void Material::Reflect(TypeBuilder<Material>& t) {
    t.Field("color", &Material::color)
        .Field("mainTexture", &Material::mainTexture)
        .Field("tiling", &Material::mainTextureScale)
        .Field("offset", &Material::mainTextureOffset)
        .Field("worldTile", &Material::worldTile)
        .Field("emission", &Material::emission);
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("sharedMaterial", &MeshRenderer::sharedMaterial)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows)
        .Field("cornerOcclusion", &MeshRenderer::cornerOcclusion);
}

const std::vector<MeshRenderer*>& MeshRenderer::ActiveRenderers() { return List(); }

void MeshRenderer::OnEnable() {
    if (_slot != SIZE_MAX) return;
    _slot = List().size();
    List().push_back(this);
}

// A world torn down as a whole destroys its components without disabling them first.
MeshRenderer::~MeshRenderer() { Unlist(); }

void MeshRenderer::OnDisable() { Unlist(); }

void MeshRenderer::Unlist() {
    if (_slot == SIZE_MAX) return;
    auto& list = List();
    // The last entry fills the hole, so its _slot must follow: removing A from [A, B, C] leaves
    // [C, B], and C's slot goes from 2 to 0.
    list[_slot] = list.back();
    list[_slot]->_slot = _slot;
    list.pop_back();
    _slot = SIZE_MAX;
}

}  // namespace Engine
