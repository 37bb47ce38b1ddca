#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/xr/ARPlane.h"
#include "platform/xr/ARTrackingComponent.h"
#include "platform/xr/ReferenceImageLibrary.h"
#include "platform/xr/XrEvent.h"

namespace platform {

class ARTrackedImage;
class GameObject;

struct ARTrackedImagesChangedEventArgs {
    std::vector<ARTrackedImage*> added;
    std::vector<ARTrackedImage*> updated;
    std::vector<ARTrackedImage*> removed;  // still readable during the notice, destroyed at the frame's end
};

// Recognises the room's printed pictures that are in the reference library. A picture counts
// as seen when its centre is in the middle part of the view, nothing stands between it and the
// camera, it faces the camera within maxViewAngle, it is no farther than maxDistance and it
// covers at least minScreenWidth of the view's width. Seen for recognitionSeconds, it is added
// (a tracked-image object below the manager's object, with a copy of trackedImagePrefab as its
// content); while tracked it is updated in each frame in which the camera moved; unseen for
// lostSeconds, it is removed.
class ARTrackedImageManager final : public ARTrackingComponent {
public:
    // None: the session room's own pictures.
    std::shared_ptr<const ReferenceImageLibrary> referenceLibrary;
    Ref<GameObject> trackedImagePrefab;  // content shown on each recognised picture; may be none
    float maxDistance = 3.0f;
    float maxViewAngle = 65.0f;
    float minScreenWidth = 0.08f;
    float viewFraction = 0.9f;
    float recognitionSeconds = 0.2f;
    float lostSeconds = 0.3f;

    XrEvent<ARTrackedImagesChangedEventArgs> trackedImagesChanged;

    std::vector<ARTrackedImage*> trackables() const;

    void OnTrackingFrame(XrSession& session, const XrFrame& frame) override;

private:
    struct Candidate {
        int picture = -1;
        double seenSince = -1.0;  // start of the current run of sightings, or -1
        double lastSeen = -1.0;
        Ref<ARTrackedImage> tracked;
        bool hadImage = false;
    };

    bool Sees(const XrSession& session, const XrFrame& frame, int picture) const;
    ARTrackedImage* MakeImage(const XrSession& session, int picture, const ReferenceImage& reference);

    std::vector<Candidate> candidates_;
    ReferenceImageLibrary roomLibrary_;
    const void* roomSeen_ = nullptr;
    TrackableId nextId_ = 1;
};

}  // namespace platform
