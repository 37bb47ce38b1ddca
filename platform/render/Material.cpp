/*
 * Builds the material presets, converts model colours and answers what drawing needs to know:
 * whether to blend and how full a container is.
 */
#include "platform/render/Material.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

float LinearToDisplay(float linear) {
    if (!(linear > 0.0f)) return 0.0f;  // also catches NaN
    if (linear >= 1.0f) return 1.0f;
    // The sRGB curve: a short straight piece near black, then a power. Linear 0.5 comes out at
    // about 0.735.
    return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

}  // namespace

float Material::GetFloat(const std::string& name, float fallback) const {
    auto found = floats_.find(name);
    return found == floats_.end() ? fallback : found->second;
}

bool Material::IsBlended() const {
    if (kind == MaterialKind::SeeThrough || transparent || baseColor.a < 1.0f) return true;
    // fillColor counts for this kind alone, so its alpha does not make a Lit material blended.
    return kind == MaterialKind::FillLevel && fillColor.a < 1.0f;
}

float Material::FillLevel() const {
    // A property that was never set reads as empty.
    float level = GetFloat(fillProperty, 0.0f);
    if (!(level > 0.0f)) return 0.0f;  // also catches NaN
    return std::min(level, 1.0f);
}

Material Material::FillLevelMaterial(Color fill, Color empty, std::string property) {
    Material material;
    material.kind = MaterialKind::FillLevel;
    material.fillColor = fill;
    material.baseColor = empty;
    material.fillProperty = std::move(property);
    // Uses the member because the parameter has been moved from. Setting it here makes HasFloat
    // true from the start.
    material.SetFloat(material.fillProperty, 0.0f);
    return material;
}

Material Material::SeeThroughMaterial(Color tint) {
    Material material;
    material.kind = MaterialKind::SeeThrough;
    material.baseColor = tint;
    material.transparent = true;
    return material;
}

Material Material::FromMeshData(const MeshData& data, std::shared_ptr<Texture> texture) {
    Material material;
    // Only the colour channels go through the curve; alpha is coverage and is just clamped.
    material.baseColor = {LinearToDisplay(data.baseColor[0]), LinearToDisplay(data.baseColor[1]),
                          LinearToDisplay(data.baseColor[2]), std::clamp(data.baseColor[3], 0.0f, 1.0f)};
    material.baseColorTexture = std::move(texture);
    material.baseColorPicture = data.baseColorTexture;
    return material;
}

}  // namespace platform
