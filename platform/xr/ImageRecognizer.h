#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Picture.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/xr/XrCameraImage.h"

namespace platform {

// A printed picture to look for: its pixels and its printed size in metres.
struct RecognitionTarget {
    std::string name;
    std::shared_ptr<const Picture> picture;
    Vector2 size;
};

// A picture found in a camera image. The pose is in the camera's space (+X right, +Y up,
// +Z ahead): `position` is the picture's centre, `right`, `up` and `normal` (out of its printed
// side, towards the viewer) its axes.
struct ImageDetection {
    int target = -1;
    Vector3 position;
    Vector3 right;
    Vector3 up;
    Vector3 normal;
    int matches = 0;  // features that passed the ratio test
    int inliers = 0;  // of those, the ones the homography keeps
    float reprojectionPixels = 0.0f;
    std::array<Vector2, 4> corners;  // top-left, top-right, bottom-right, bottom-left, in pixels
};

// Finds printed pictures in grey camera images by their features: ORB keypoints of every
// target (made once), matched to the image's with a ratio test, a RANSAC homography per target,
// and the pose from the homography and the printed size, refined on the inliers. Detect keeps
// no state between calls and may run on any thread, several at once.
class ImageRecognizer {
public:
    struct Options {
        int targetFeatures = 700;  // per target
        int imageFeatures = 1200;  // per camera image
        float ratio = 0.78f;       // best match against the second best
        int minInliers = 20;
        float minInlierShare = 0.5f;  // of the matches that passed the ratio test
        float ransacPixels = 3.0f;
        float minSpread = 0.35f;  // of the picture's width and height that the inliers cover
        float maxReprojectionPixels = 2.0f;
        float maxViewAngle = 78.0f;     // degrees between the picture's normal and the view ray
        float minCornerPixels = 10.0f;  // shortest side of the picture's outline in the image
    };

    explicit ImageRecognizer(std::vector<RecognitionTarget> targets);
    ImageRecognizer(std::vector<RecognitionTarget> targets, Options options);
    ~ImageRecognizer();
    ImageRecognizer(const ImageRecognizer&) = delete;
    ImageRecognizer& operator=(const ImageRecognizer&) = delete;

    const std::vector<RecognitionTarget>& targets() const { return targets_; }
    // Features found in target i (few features: the target can hardly be recognised).
    int TargetFeatureCount(int i) const;
    std::vector<ImageDetection> Detect(const XrCameraImage& image) const;

private:
    struct Model;
    std::vector<RecognitionTarget> targets_;
    Options options_;
    std::unique_ptr<Model> model_;
};

}  // namespace platform
