#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/xr/ARPlane.h"
#include "platform/xr/ARTrackingComponent.h"
#include "platform/xr/ReferenceImageLibrary.h"
#include "platform/xr/XrEvent.h"

namespace platform {

class ARTrackedImage;
class GameObject;
class ImageRecognitionWorker;
struct RecognitionResult;

struct ARTrackedImagesChangedEventArgs {
    std::vector<ARTrackedImage*> added;
    std::vector<ARTrackedImage*> updated;
    std::vector<ARTrackedImage*> removed;  // still readable during the notice, destroyed at the frame's end
};

// Recognises the reference library's pictures in the camera's picture, as a phone's AR
// framework does: each frame the session's camera picture (a reduced image, a frame late) goes
// to a recognition thread (ORB features, ratio test, RANSAC homography, pose from the homography
// and the printed size); the main thread only hands pictures over and reads finished results.
// A picture found in framesToAdd pictures in a row at the same place is added (a tracked-image
// object below the manager's object, with its content); each later sighting updates its pose;
// unseen for lostSeconds it is removed. Without the session's camera picture (no GPU) nothing
// is recognised.
class ARTrackedImageManager final : public ARTrackingComponent {
public:
    ARTrackedImageManager();
    // A copy (Instantiate) takes the configuration, not what the original tracks.
    ARTrackedImageManager(const ARTrackedImageManager& other);
    ~ARTrackedImageManager() override;

    // None: the session room's own pictures.
    std::shared_ptr<const ReferenceImageLibrary> referenceLibrary;
    // Content shown on each recognised picture: the template named after the picture, else
    // trackedImagePrefab; none shows nothing. A copy goes below the tracked-image object.
    Ref<GameObject> trackedImagePrefab;
    std::map<std::string, Ref<GameObject>> contentPrefabs;
    // Content stands upright: on a picture lying flat it stands on the picture facing the edge
    // nearest the viewer who reads it; on an upright one it stands at the picture's lower edge,
    // its back to the picture. Otherwise it lies in the picture's frame (up = the normal).
    bool uprightContent = false;
    int framesToAdd = 2;
    float lostSeconds = 0.5f;
    float agreeMetres = 0.08f;  // two sightings farther apart are not the same picture
    float smoothing = 0.5f;     // weight of a new sighting in the shown pose

    XrEvent<ARTrackedImagesChangedEventArgs> trackedImagesChanged;

    std::vector<ARTrackedImage*> trackables() const;
    // Sets the content template of the picture `name` (contentPrefabs), for content that arrives
    // after the pictures are looked for: a picture of that name already tracked without content
    // gets its copy now.
    void SetContentPrefab(const std::string& name, Ref<GameObject> prefab);

    void OnTrackingFrame(XrSession& session, const XrFrame& frame) override;

    // For tests and benchmarks: blocks until the recognition thread has looked at every
    // picture handed to it. The app never calls it.
    void WaitForRecognition();
    // Seconds the last finished recognition took, and how many have finished.
    double lastRecognitionSeconds() const { return lastSeconds_; }
    long long recognitions() const { return recognitions_; }

private:
    struct Candidate {
        int hits = 0;  // pictures in a row it was found in, while not yet tracked
        double lastSeen = -1.0;
        Vector3 position;
        Quaternion rotation;
        Ref<ARTrackedImage> tracked;
        bool hadImage = false;
        bool seenThisFrame = false;
    };

    void Prepare(XrSession& session);
    void Apply(const RecognitionResult& result, ARTrackedImagesChangedEventArgs& args);
    ARTrackedImage* MakeImage(int index);
    void PlaceContent(ARTrackedImage& image);

    std::vector<Candidate> candidates_;
    std::shared_ptr<const ReferenceImageLibrary> library_;
    std::unique_ptr<ImageRecognitionWorker> worker_;
    const void* roomSeen_ = nullptr;
    const void* librarySeen_ = nullptr;
    bool warnedNoCamera_ = false;
    TrackableId nextId_ = 1;
    double lastSeconds_ = 0.0;
    long long recognitions_ = 0;
};

}  // namespace platform
