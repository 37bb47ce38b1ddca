#include "platform/xr/ARTrackedImageManager.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/xr/ARTrackedImage.h"
#include "platform/xr/XrSession.h"

namespace platform {

std::vector<ARTrackedImage*> ARTrackedImageManager::trackables() const {
    std::vector<ARTrackedImage*> out;
    for (const Candidate& c : candidates_) {
        if (ARTrackedImage* t = c.tracked) out.push_back(t);
    }
    return out;
}

bool ARTrackedImageManager::Sees(const XrSession& session, const XrFrame& frame, int picture) const {
    const RoomGeometry& geometry = session.geometry();
    int surfaceIndex = geometry.PictureSurface(picture);
    const RoomSurface& s = geometry.surfaces()[static_cast<std::size_t>(surfaceIndex)];
    Vector3 toPicture = s.center - frame.pose.position;
    float distance = toPicture.magnitude();
    if (distance < 1e-3f || distance > maxDistance) return false;
    Vector3 dir = toPicture / distance;
    if (-Vector3::Dot(dir, s.normal) < std::cos(maxViewAngle * 0.017453292f)) return false;
    if (!frame.InView(s.center, viewFraction)) return false;
    float widthOnScreen =
        2.0f * s.halfU.magnitude() / (frame.ToCamera(s.center).z * 2.0f * frame.TanHalfWidth());
    if (widthOnScreen < minScreenWidth) return false;
    auto hit = geometry.Raycast(frame.pose.position, dir, distance + 0.05f);
    return hit && hit->surface == surfaceIndex;
}

ARTrackedImage* ARTrackedImageManager::MakeImage(const XrSession& session, int picture,
                                                 const ReferenceImage& reference) {
    const RoomSurface& s =
        session.geometry().surfaces()[static_cast<std::size_t>(session.geometry().PictureSurface(picture))];
    GameObject* go = GameObject::Create("ARTrackedImage " + reference.name, transform());
    go->transform()->SetPosition(s.center);
    go->transform()->SetRotation(Quaternion::LookRotation(s.halfV.normalized(), s.normal));
    auto* image = go->AddComponent<ARTrackedImage>();
    image->SetTracked(nextId_++, reference, TrackingState::Tracking);
    if (GameObject* prefab = trackedImagePrefab) {
        if (GameObject* content = Object::Instantiate(prefab, go->transform())) content->SetActive(true);
    }
    return image;
}

void ARTrackedImageManager::OnTrackingFrame(XrSession& session, const XrFrame& frame) {
    const RoomDescription& room = session.room();
    if (roomSeen_ != &room) {
        roomSeen_ = &room;
        candidates_.clear();
        for (std::size_t i = 0; i < room.pictures.size(); ++i) {
            Candidate c;
            c.picture = static_cast<int>(i);
            candidates_.push_back(c);
        }
        roomLibrary_ = ReferenceImageLibrary::FromRoom(room);
    }
    const ReferenceImageLibrary* library = referenceLibrary ? referenceLibrary.get() : &roomLibrary_;

    ARTrackedImagesChangedEventArgs args;
    for (Candidate& c : candidates_) {
        if (c.hadImage && !c.tracked) {
            c.hadImage = false;  // destroyed by someone else: recognised afresh
            c.seenSince = -1.0;
        }
        const ReferenceImage* reference =
            library->Find(room.pictures[static_cast<std::size_t>(c.picture)].name);
        bool seen = reference && Sees(session, frame, c.picture);
        if (seen) {
            if (c.seenSince < 0) c.seenSince = frame.time;
            c.lastSeen = frame.time;
        } else {
            c.seenSince = -1.0;
        }
        if (ARTrackedImage* image = c.tracked) {
            if (!seen && frame.time - c.lastSeen >= lostSeconds - 1e-9) {
                args.removed.push_back(image);
                c.tracked = nullptr;
                c.hadImage = false;
            } else if (frame.poseChanged) {
                image->SetTracked(image->trackableId(), image->referenceImage(),
                                  seen ? TrackingState::Tracking : TrackingState::Limited);
                args.updated.push_back(image);
            }
        } else if (seen && frame.time - c.seenSince >= recognitionSeconds - 1e-9) {
            c.tracked = MakeImage(session, c.picture, *reference);
            c.hadImage = true;
            args.added.push_back(c.tracked);
        }
    }
    if (args.added.empty() && args.updated.empty() && args.removed.empty()) return;
    trackedImagesChanged.Invoke(args);
    for (ARTrackedImage* image : args.removed)
        Object::Destroy(image->gameObject());
}

}  // namespace platform
