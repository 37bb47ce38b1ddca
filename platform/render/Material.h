#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/base/MeshData.h"
#include "platform/render/RenderMath.h"
#include "platform/render/Texture.h"

namespace platform {

enum class MaterialKind {
    Lit,         // base colour x texture, lit by the scene's ambient and directional light
    Unlit,       // base colour x texture as is
    FillLevel,   // a container filled from the bottom up to the fraction held by `fillProperty`
    SeeThrough,  // a tinted glass look: blended, brighter at grazing angles, no depth write
};

// What a mesh is drawn with. Plain data: a material shared by several draws (hold it in a
// shared_ptr) changes all of them at once, as a shared material should.
class Material {
public:
    MaterialKind kind = MaterialKind::Lit;
    Color baseColor{1, 1, 1, 1};
    std::shared_ptr<Texture> baseColorTexture;  // may be null
    // A picture for scene components to upload on first draw (they keep the GPU copy) when there
    // is no baseColorTexture; may be null.
    std::shared_ptr<const Picture> baseColorPicture;
    // Blended materials are drawn after the opaque ones, farthest first, without depth writes.
    bool transparent = false;
    // FillLevel: the filled part's colour (baseColor is the empty part) and the float property
    // (0 empty .. 1 full) that sets the level over the mesh's local height.
    Color fillColor{0.85f, 0.38f, 0.17f, 1};
    std::string fillProperty = "_Hight2";

    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name, float fallback = 0.0f) const;
    bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
    const std::map<std::string, float>& floats() const { return floats_; }
    bool IsBlended() const;
    float FillLevel() const;  // the fill property clamped to 0..1

    static Material FillLevelMaterial(Color fill, Color empty, std::string property = "_Hight2");
    static Material SeeThroughMaterial(Color tint = {0.55f, 0.75f, 1.0f, 0.3f});
    // The material a model file gives a mesh: its base colour, its picture, and its texture when
    // uploaded. Model files store the colour factor linear; it becomes display (sRGB) values
    // here, because shading works on display values, as pictures are stored.
    static Material FromMeshData(const MeshData& data, std::shared_ptr<Texture> texture = nullptr);

private:
    std::map<std::string, float> floats_;
};

}  // namespace platform
