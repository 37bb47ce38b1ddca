/*
 * Translates between layer names, layer numbers and bit masks through one fixed table, where an
 * entry's position is its layer number. Reordering or inserting entries would therefore renumber
 * layers.
 */
#include "platform/engine/LayerMask.h"

#include <array>

namespace platform {

namespace {

constexpr std::array<std::string_view, LayerMask::kLayerCount> kLayers = {
    "Default",
    "TransparentFX",
    "Ignore Raycast",
    "",
    "Water",
    "UI",
    "",
    "",
    "TrainingPart",
    "ARScanPlane",
    "ARShowObject",
    "TrainingHeld",
    "ARMovePlane",
    "InstallObj",
    "InstallCollider",
    "Player",
    "ARFitVolume",
};

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Slots past the last listed name are empty views, so an empty name would otherwise match an
    // unnamed layer.
    if (name.empty()) return -1;
    for (size_t i = 0; i < kLayers.size(); ++i) {
        if (kLayers[i] == name) return static_cast<int>(i);
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return std::string(kLayers[static_cast<size_t>(layer)]);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    // An unknown name gives -1, which Of turns into 0, so it adds no bit. "Water" and "UI" give 16
    // | 32 = 48.
    for (auto n : names)
        mask |= Of(NameToLayer(n));
    return mask;
}

}  // namespace platform
