/*
 * Turns detections arriving from the recognition thread into tracked-image objects. Each frame
 * Prepare makes sure that library, worker and candidate list belong together, a camera picture
 * goes to the worker, and Apply folds finished results into the candidates, calling MakeImage
 * after enough agreeing sightings. Library images, recognition targets and candidates share one
 * index, which is how a detection finds its name, size and state. Candidates unseen for too long
 * are then retired, and a single notice reports the frame's changes.
 */
#include "platform/xr/ARTrackedImageManager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/ARTrackedImage.h"
#include "platform/xr/ImageRecognitionWorker.h"
#include "platform/xr/XrSession.h"

namespace platform {

namespace {

// The tracked-image object's frame: forward along the picture's up, up along its normal.
Quaternion PictureFrame(Vector3 up, Vector3 normal) {
    return Quaternion::LookRotation(up, normal);
}

}  // namespace

ARTrackedImageManager::ARTrackedImageManager() = default;

// Each new setting must be added to this list, or copies fall back to its default. Listeners of
// trackedImagesChanged are not carried over, and a copy builds its own worker in Prepare.
ARTrackedImageManager::ARTrackedImageManager(const ARTrackedImageManager& other)
    : ARTrackingComponent(other),
      referenceLibrary(other.referenceLibrary),
      trackedImagePrefab(other.trackedImagePrefab),
      contentPrefabs(other.contentPrefabs),
      uprightContent(other.uprightContent),
      framesToAdd(other.framesToAdd),
      lostSeconds(other.lostSeconds),
      agreeMetres(other.agreeMetres),
      smoothing(other.smoothing) {}

// Defined here because the worker's type is only forward-declared in the header, and unique_ptr
// needs it complete to delete it.
ARTrackedImageManager::~ARTrackedImageManager() = default;

std::vector<ARTrackedImage*> ARTrackedImageManager::trackables() const {
    std::vector<ARTrackedImage*> out;
    for (const Candidate& c : candidates_) {
        if (ARTrackedImage* t = c.tracked) out.push_back(t);
    }
    return out;
}

void ARTrackedImageManager::WaitForRecognition() {
    if (worker_) worker_->WaitIdle();
}

void ARTrackedImageManager::Prepare(XrSession& session) {
    const RoomDescription& room = session.room();
    const void* wanted = referenceLibrary ? static_cast<const void*>(referenceLibrary.get()) : &room;
    if (worker_ && wanted == librarySeen_) return;
    for (Candidate& c : candidates_) {
        if (ARTrackedImage* image = c.tracked) Object::Destroy(image->gameObject());
    }
    // Joins the old thread and discards its unread results, whose target numbers would otherwise
    // be applied to the new candidate list.
    worker_.reset();
    librarySeen_ = wanted;
    roomSeen_ = &room;
    library_ = referenceLibrary
                   ? referenceLibrary
                   : std::make_shared<const ReferenceImageLibrary>(ReferenceImageLibrary::FromRoom(room));
    std::vector<RecognitionTarget> targets;
    for (const ReferenceImage& image : library_->images)
        targets.push_back({image.name, image.picture, image.size});
    worker_ =
        std::make_unique<ImageRecognitionWorker>(std::make_shared<const ImageRecognizer>(std::move(targets)));
    candidates_.assign(library_->images.size(), Candidate{});
}

ARTrackedImage* ARTrackedImageManager::MakeImage(int index) {
    const ReferenceImage& reference = library_->images[static_cast<std::size_t>(index)];
    const Candidate& c = candidates_[static_cast<std::size_t>(index)];
    GameObject* go = GameObject::Create("ARTrackedImage " + reference.name, transform());
    go->transform()->SetPosition(c.position);
    go->transform()->SetRotation(c.rotation);
    auto* image = go->AddComponent<ARTrackedImage>();
    image->SetTracked(nextId_++, reference, TrackingState::Tracking);
    auto named = contentPrefabs.find(reference.name);
    // An entry under the picture's name wins even when it holds no template: the picture then
    // shows nothing instead of trackedImagePrefab.
    GameObject* prefab = named != contentPrefabs.end() ? named->second.Get() : trackedImagePrefab.Get();
    if (prefab) {
        if (GameObject* content = Object::Instantiate(prefab, go->transform())) content->SetActive(true);
    }
    PlaceContent(*image);
    return image;
}

void ARTrackedImageManager::SetContentPrefab(const std::string& name, Ref<GameObject> prefab) {
    contentPrefabs[name] = prefab;
    if (!prefab) return;
    for (ARTrackedImage* image : trackables()) {
        if (image->referenceImage().name != name || image->transform()->childCount() > 0) continue;
        if (GameObject* content = Object::Instantiate(prefab.Get(), image->transform()))
            content->SetActive(true);
        PlaceContent(*image);
    }
}

// Runs when content is made and again at each sighting, because children turn with the picture's
// frame; positions the app gives these direct children are overwritten while uprightContent is
// set.
void ARTrackedImageManager::PlaceContent(ARTrackedImage& image) {
    if (!uprightContent) return;
    Transform* frame = image.transform();
    Vector3 normal = frame->up(), up = frame->forward();
    for (int i = 0; i < frame->childCount(); ++i) {
        Transform* content = frame->GetChild(i);
        // A normal within about 45 degrees of vertical counts as flat, whether it points up or
        // down; otherwise its horizontal part is at least about 0.71 long, so the other branch can
        // normalise it.
        if (std::fabs(normal.y) > 0.7f) {
            // Lying flat: stand on its centre, front towards the edge the reader holds.
            Vector3 facing{-up.x, 0.0f, -up.z};
            if (facing.sqrMagnitude() < 1e-6f) facing = Vector3::forward();
            content->SetPosition(frame->position());
            content->SetRotation(Quaternion::LookRotation(facing.normalized(), Vector3::up()));
        } else {
            // Upright: stand below it, in front of the wall, facing the room.
            Vector3 facing{normal.x, 0.0f, normal.z};
            Vector3 foot = frame->position() - up * (image.size().y * 0.5f);
            float depth = 0.0f;
            // Half the larger horizontal extent: content 0.2 by 0.5 m stands 0.25 m out from the
            // wall. With no renderer bounds it stays 0.
            for (MeshRenderer* r : content->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
                Vector3 min, max;
                if (r->GetWorldBounds(min, max))
                    depth = std::max(depth, std::max(max.x - min.x, max.z - min.z) * 0.5f);
            }
            content->SetPosition(foot + facing.normalized() * depth);
            content->SetRotation(Quaternion::LookRotation(facing.normalized(), Vector3::up()));
        }
    }
}

void ARTrackedImageManager::Apply(const RecognitionResult& result, ARTrackedImagesChangedEventArgs& args) {
    ++recognitions_;
    lastSeconds_ = result.seconds;
    Quaternion camera = result.pose.rotation();
    std::vector<bool> found(candidates_.size(), false);
    for (const ImageDetection& d : result.detections) {
        auto index = static_cast<std::size_t>(d.target);
        // A negative target becomes a huge index in the cast, so this one test rejects both ends.
        if (index >= candidates_.size()) continue;
        Candidate& c = candidates_[index];
        // The pose is the one the picture was taken with, so a late result still lands at the
        // right world spot after the camera has moved.
        Vector3 position = camera * d.position + result.pose.position;
        Quaternion rotation = PictureFrame(camera * d.up, camera * d.normal);
        bool agrees = c.lastSeen >= 0 && result.time - c.lastSeen <= lostSeconds &&
                      (position - c.position).magnitude() <= agreeMetres;
        found[index] = true;
        if (ARTrackedImage* image = c.tracked) {
            // A jump beyond agreeMetres, or a gap beyond lostSeconds, snaps to the new pose;
            // otherwise 1.00 and 1.04 blend to 1.02 at the default 0.5.
            c.position = agrees ? Vector3::Lerp(c.position, position, smoothing) : position;
            c.rotation = agrees ? Quaternion::Slerp(c.rotation, rotation, smoothing) : rotation;
            c.lastSeen = result.time;
            image->transform()->SetPosition(c.position);
            image->transform()->SetRotation(c.rotation);
            image->SetTracked(image->trackableId(), image->referenceImage(), TrackingState::Tracking);
            PlaceContent(*image);
            if (!c.seenThisFrame) args.updated.push_back(image);
            c.seenThisFrame = true;
            continue;
        }
        // With framesToAdd at 2, a first sighting gives 1 and an agreeing second gives 2, which
        // adds the picture; a second one 0.1 m away starts again at 1.
        c.hits = agrees ? c.hits + 1 : 1;
        c.position = position;
        c.rotation = rotation;
        c.lastSeen = result.time;
        if (c.hits >= framesToAdd) {
            c.tracked = MakeImage(static_cast<int>(index));
            c.hadImage = true;
            c.hits = 0;
            c.seenThisFrame = true;
            args.added.push_back(c.tracked);
        }
    }
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        Candidate& c = candidates_[i];
        if (found[i]) continue;
        if (!c.tracked) c.hits = 0;
        if (ARTrackedImage* image = c.tracked)
            image->SetTracked(image->trackableId(), image->referenceImage(), TrackingState::Limited);
    }
}

void ARTrackedImageManager::OnTrackingFrame(XrSession& session, const XrFrame& frame) {
    if (!session.cameraImageEnabled()) {
        if (!warnedNoCamera_)
            Debug::LogWarning("ARTrackedImageManager: no camera picture, so no picture is recognised");
        warnedNoCamera_ = true;
        return;
    }
    Prepare(session);
    // A picture is drawn only when the recognition thread is free to look at it at once.
    if (session.cameraImage()) worker_->Submit(session.cameraImage());
    if (worker_->idle()) session.RequestCameraImage();

    ARTrackedImagesChangedEventArgs args;
    for (Candidate& c : candidates_) {
        // Several results may finish within one frame; this flag lets a picture enter added or
        // updated just once.
        c.seenThisFrame = false;
        if (c.hadImage && !c.tracked) {
            c.hadImage = false;  // destroyed by someone else: recognised afresh
            c.hits = 0;
            c.lastSeen = -1.0;
        }
    }
    for (const RecognitionResult& result : worker_->TakeResults())
        Apply(result, args);
    for (Candidate& c : candidates_) {
        ARTrackedImage* image = c.tracked;
        // Age counts from when the picture was taken, so recognition time uses up part of
        // lostSeconds; the 1e-9 lets a gap rounded to just under the limit count as lost.
        if (!image || frame.time - c.lastSeen < lostSeconds - 1e-9) continue;
        // An updated picture lost in the same frame is reported as removed only.
        std::erase(args.updated, image);
        args.removed.push_back(image);
        // Cleared before the notice, so trackables() called from a listener no longer lists it.
        c.tracked = nullptr;
        c.hadImage = false;
        c.hits = 0;
    }
    if (args.added.empty() && args.updated.empty() && args.removed.empty()) return;
    trackedImagesChanged.Invoke(args);
    for (ARTrackedImage* image : args.removed)
        Object::Destroy(image->gameObject());
}

}  // namespace platform
