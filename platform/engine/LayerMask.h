#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The project's layer table. Numbers are stable: stored content and the physics masks use them.
//   0 Default, 1 TransparentFX, 2 Ignore Raycast, 4 Water, 5 UI,
//   8 TrainingPart (loose parts of the training framework), 9 ARScanPlane, 10 ARShowObject,
//   11 TrainingHeld (carried objects whose collider goes off), 12 ARMovePlane, 13 InstallObj,
//   14 InstallCollider, 15 Player, 16 ARFitVolume (the volumes the fit check of placed pieces tests).
struct LayerMask {
    int value = 0;

    static constexpr int kLayerCount = 32;
    // The layer number of a name, or -1.
    static int NameToLayer(std::string_view name);
    // The name of a layer number, or "" for an unnamed one.
    static std::string LayerToName(int layer);
    static int GetMask(std::initializer_list<std::string_view> names);
    static constexpr int Everything() { return ~0; }
    static constexpr int Of(int layer) { return layer >= 0 && layer < kLayerCount ? (1 << layer) : 0; }
    bool Contains(int layer) const { return (value & Of(layer)) != 0; }
};

}  // namespace platform
