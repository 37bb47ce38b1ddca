#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/MeshData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/xr/ARPlane.h"

namespace platform {

// The feature points the camera tracks, in world coordinates: the same spot of a surface keeps
// its identifier for as long as it stays in the cloud.
class ARPointCloud final : public Component {
public:
    TrackableId trackableId() const { return trackableId_; }
    const std::vector<Vector3>& positions() const { return positions_; }
    const std::vector<std::uint64_t>& identifiers() const { return identifiers_; }
    const std::vector<float>& confidenceValues() const { return confidence_; }
    int version() const { return version_; }

    // Small upright crosses, one per point, in the object's frame, for a display of the cloud.
    std::shared_ptr<const MeshData> BuildDisplayMesh(float pointSize = 0.012f) const;

    // Written by the point-cloud manager.
    void SetPoints(TrackableId id, std::vector<Vector3> positions, std::vector<std::uint64_t> identifiers,
                   std::vector<float> confidence);

private:
    TrackableId trackableId_ = 0;
    std::vector<Vector3> positions_;
    std::vector<std::uint64_t> identifiers_;
    std::vector<float> confidence_;
    int version_ = 0;
};

}  // namespace platform
