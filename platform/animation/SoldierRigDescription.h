#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/HumanBones.h"
#include "platform/core/Asset.h"
#include "platform/core/Vector.h"

namespace Engine {

class SoldierClipLibrary;

enum class RigShape { Box, Capsule, Sphere, Cylinder };

/// One visible part of the rig: a generated mesh on a child node of a bone (or of the rifle).
struct RigPart {
    HumanBodyBones bone = HumanBodyBones::Hips;
    RigShape shape = RigShape::Box;
    Vector3 center;
    Vector3 euler;                  ///< degrees, bone-local
    Vector3 size = Vector3::One();  ///< boxes
    float radius = 0.1f;            ///< capsules, spheres, cylinders
    float height = 0.2f;            ///< capsules and cylinders, along the part's y axis
    Vector3 scale = Vector3::One();
    std::string color;  ///< a palette slot ("uniform", "vest", "helmet", "skin", ...)
    /// The atlas region its texture comes from ("face", "boot", ...), or a name each palette
    /// maps to one ("cloth" -> that palette's camouflage); empty: no texture detail.
    std::string region;
};

/// A rectangle of the soldiers' texture atlas in uv (0..1, (0, 0) the image's lower left).
struct RigRegion {
    Vector2 min;
    Vector2 max;
};

/// One ragdoll body: a rigid body on a bone node with one collider.
struct RigBody {
    HumanBodyBones bone = HumanBodyBones::Hips;
    float mass = 1.0f;
    RigShape shape = RigShape::Box;
    Vector3 center;
    Vector3 size = Vector3::One();
    float radius = 0.1f;
    float height = 0.2f;
};

/// The soldier's skeleton, look and ragdoll, loaded from content/animation/soldier_rig.json.
class SoldierRigDescription : public Asset {
public:
    HumanSkeleton skeleton;
    std::vector<RigPart> parts;
    std::vector<RigBody> bodies;
    /// Named colour sets; each maps a palette slot to a colour.
    std::map<std::string, std::map<std::string, Color>, std::less<>> palettes;
    /// Per palette, the region names that stand for an atlas region ("cloth" -> "camo_urban").
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> paletteRegions;
    /// The texture every part's region lies in (content path); empty: plain part colours.
    std::string atlas;
    /// The atlas's regions by name, already drawn in by a texel on each side so that filtering
    /// never reaches a neighbour.
    std::map<std::string, RigRegion, std::less<>> regions;

    /// Where the rifle's grip sits in the right hand's space (the weapon socket).
    Vector3 weaponGrip{0.0f, -0.08f, 0.0f};
    /// The left hand's place on the rifle (rifle space): wrist position and hand rotation.
    Vector3 supportGrip{-0.08f, 0.03f, 0.3f};
    Vector3 supportGripEuler{0.0f, 0.0f, 80.0f};
    /// The visible rifle, in rifle space (bone fields unused).
    std::vector<RigPart> rifleParts;

    /// Colour of a slot in a palette; white when either is unknown.
    Color PaletteColor(std::string_view palette, std::string_view slot) const;
    /// The atlas rectangle of a part's region in a palette (the palette's own mapping first, then
    /// the region by its name); nullptr for none (no atlas, no region, or an unknown palette
    /// whose parts name only palette-mapped regions).
    const RigRegion* Region(std::string_view palette, std::string_view region) const;
    /// The clips made for this skeleton (built on first use, then shared by every rig using it).
    const SoldierClipLibrary& Clips() const;

    /// Parses a description; nullptr and `error` (one line naming the file) on bad content.
    static std::shared_ptr<SoldierRigDescription> Parse(std::string_view json, const std::string& source,
                                                        std::string& error);

    SoldierRigDescription();
    ~SoldierRigDescription() override;

private:
    mutable std::once_flag _clipsOnce;
    mutable std::unique_ptr<SoldierClipLibrary> _clips;
};

/// Registers the JSON loader of SoldierRigDescription with Assets.
void RegisterSoldierRigDescriptionLoader();

}  // namespace Engine
