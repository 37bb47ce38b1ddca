/*
 * Casts random rays from the camera into the room's geometry and turns the hits into a list of
 * remembered features, which it copies into a single point-cloud object. Each frame runs in a
 * fixed order: find or refresh features, drop old and surplus ones, make the cloud if there is
 * none, then write points, mesh and notice. The feature list belongs to the manager rather than
 * the cloud, so a remade cloud starts with the points already known.
 */
#include "platform/xr/ARPointCloudManager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/ARPointCloud.h"
#include "platform/xr/XrSession.h"

namespace platform {

std::vector<ARPointCloud*> ARPointCloudManager::trackables() const {
    if (ARPointCloud* c = cloud_) return {c};
    return {};
}

void ARPointCloudManager::SetTrackablesActive(bool active) {
    // Kept as well as applied, because MakeCloud gives the same state to a cloud made later.
    trackablesActive_ = active;
    if (ARPointCloud* c = cloud_) c->gameObject()->SetActive(active);
}

ARPointCloud* ARPointCloudManager::MakeCloud() {
    GameObject* go = nullptr;
    if (GameObject* prefab = pointCloudPrefab) {
        go = Object::Instantiate(prefab, transform());
        // The caller then stops before any notice and tries again next frame, with the features
        // kept.
        if (!go) return nullptr;
    } else {
        // The built-in display: the points as small unlit dots.
        go = GameObject::Create("ARPointCloud", transform());
        auto material = std::make_shared<Material>();
        material->kind = MaterialKind::Unlit;
        material->baseColor = pointColor;
        go->AddComponent<MeshRenderer>(nullptr, std::move(material));
    }
    go->name = "ARPointCloud";
    go->SetActive(trackablesActive_);
    ARPointCloud* cloud = go->GetComponent<ARPointCloud>();
    return cloud ? cloud : go->AddComponent<ARPointCloud>();
}

void ARPointCloudManager::OnTrackingFrame(XrSession& session, const XrFrame& frame) {
    if (roomSeen_ != &session.room()) {
        roomSeen_ = &session.room();
        features_.clear();
        random_ = XrRandom(XrRandom::Mix(session.seed(), 0x504F494E));
    }
    const RoomGeometry& geometry = session.geometry();
    bool changed = false;
    // In the dark or while the camera moves fast nothing sharp is seen.
    const int rays = session.trackingState().featuresVisible() ? raysPerFrame : 0;
    for (int i = 0; i < rays; ++i) {
        Vector3 dir = frame.ViewDirection(random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f));
        auto hit = geometry.Raycast(frame.pose.position, dir, maxDistance);
        if (!hit || hit->distance < minDistance) continue;
        const RoomSurface& s = geometry.surfaces()[static_cast<std::size_t>(hit->surface)];
        // Features are tracked where a floor scan looks: on upward surfaces, not too grazing.
        if (!s.IsHorizontalUp() || -Vector3::Dot(dir, s.normal) < minViewCosine) continue;
        Vector3 u = s.halfU.normalized();
        Vector3 v = s.halfV.normalized();
        Vector3 local = hit->point - s.center;
        // Cells count outwards from the surface's centre: with 0.15 spacing, 0.40 m along u falls
        // in cell 2 and -0.05 m in cell -1. Rounding down rather than towards zero keeps the cells
        // on either side of the centre apart.
        auto cu = static_cast<std::int64_t>(std::floor(Vector3::Dot(local, u) / featureSpacing));
        auto cv = static_cast<std::int64_t>(std::floor(Vector3::Dot(local, v) / featureSpacing));
        // Surface, u cell and v cell take separate bit ranges, so the id is unique while cell
        // numbers fit in 20 bits; the mask stores -1 as 0xFFFFF instead of letting its sign bits
        // spill over the other fields.
        std::uint64_t id = (static_cast<std::uint64_t>(hit->surface) << 40) ^
                           (static_cast<std::uint64_t>(cu & 0xFFFFF) << 20) ^
                           static_cast<std::uint64_t>(cv & 0xFFFFF);
        auto it =
            std::find_if(features_.begin(), features_.end(), [id](const Feature& f) { return f.id == id; });
        if (it == features_.end()) {
            // The spot's own place within its cell, the same every time it is seen.
            XrRandom spot(XrRandom::Mix(session.seed(), id));
            // Cells at a surface's edge may reach past it; the feature stays on the surface.
            float lu = s.halfU.magnitude();
            float lv = s.halfV.magnitude();
            // Cell 2 with an offset of 0.5 gives 2.5 * 0.15 = 0.375 m, cut to 0.35 where the
            // surface's half-length is 0.35.
            float fu =
                std::clamp((static_cast<float>(cu) + spot.Range(0.1f, 0.9f)) * featureSpacing, -lu, lu);
            float fv =
                std::clamp((static_cast<float>(cv) + spot.Range(0.1f, 0.9f)) * featureSpacing, -lv, lv);
            Vector3 position = s.center + u * fu + v * fv + s.normal * 0.002f;
            features_.push_back({id, position, 0.3f, frame.time});
        } else {
            // From 0.3, five more hits reach the cap: 0.45, 0.6, 0.75, 0.9, 1.0.
            it->confidence = std::min(1.0f, it->confidence + 0.15f);
            it->lastSeen = frame.time;
        }
        changed = true;
    }
    std::size_t before = features_.size();
    std::erase_if(features_, [&](const Feature& f) { return frame.time - f.lastSeen > pointLifetime; });
    // A negative maxPoints counts as zero; cast directly it would become a huge limit.
    if (features_.size() > static_cast<std::size_t>(std::max(maxPoints, 0))) {
        std::stable_sort(features_.begin(), features_.end(),
                         [](const Feature& a, const Feature& b) { return a.lastSeen > b.lastSeen; });
        features_.resize(static_cast<std::size_t>(std::max(maxPoints, 0)));
    }
    changed = changed || features_.size() != before;

    ARPointCloudChangedEventArgs args;
    ARPointCloud* cloud = cloud_;
    if (!cloud) {
        cloud = MakeCloud();
        cloud_ = cloud;
        if (!cloud) return;
        args.added.push_back(cloud);
        changed = true;
    } else if (changed) {
        args.updated.push_back(cloud);
    }
    if (!changed) return;
    std::vector<Vector3> positions;
    std::vector<std::uint64_t> ids;
    std::vector<float> confidence;
    for (const Feature& f : features_) {
        positions.push_back(f.position);
        ids.push_back(f.id);
        confidence.push_back(f.confidence);
    }
    // Zero marks a cloud without an identifier yet; one already numbered keeps its number through
    // later updates.
    cloud->SetPoints(cloud->trackableId() ? cloud->trackableId() : nextId_++, std::move(positions),
                     std::move(ids), std::move(confidence));
    // Built after SetPoints, since the mesh comes from the cloud's stored points.
    if (auto* renderer = cloud->GetComponent<MeshRenderer>())
        renderer->sharedMesh = cloud->BuildDisplayMesh(pointSize);
    pointCloudsChanged.Invoke(args);
}

}  // namespace platform
