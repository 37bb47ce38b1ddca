#include "platform/xr/ImageRecognizer.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace platform {

namespace {

// Targets are described at this size (their longer side, pixels): enough detail for the
// features, and ORB's pyramid covers the smaller sizes a distant picture has.
constexpr int kTargetSide = 480;

cv::Mat GreyOf(const Picture& picture) {
    cv::Mat grey;
    if (picture.Empty()) return grey;
    int type = picture.channels == 4 ? CV_8UC4 : picture.channels == 3 ? CV_8UC3 : CV_8UC1;
    cv::Mat source(picture.height, picture.width, type, const_cast<std::uint8_t*>(picture.pixels.data()));
    if (picture.channels == 4)
        cv::cvtColor(source, grey, cv::COLOR_RGBA2GRAY);
    else if (picture.channels == 3)
        cv::cvtColor(source, grey, cv::COLOR_RGB2GRAY);
    else
        grey = source.clone();
    double scale = static_cast<double>(kTargetSide) / std::max(picture.width, picture.height);
    if (scale < 1.0) cv::resize(grey, grey, cv::Size(), scale, scale, cv::INTER_AREA);
    return grey;
}

cv::Ptr<cv::ORB> MakeOrb(int features) {
    return cv::ORB::create(features, 1.2f, 8, 15, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
}

// Camera space here is the engine's (+Y up); OpenCV's has +Y down.
Vector3 FromCv(const cv::Matx31d& v) {
    return {static_cast<float>(v(0)), static_cast<float>(-v(1)), static_cast<float>(v(2))};
}

bool Convex(const std::array<cv::Point2f, 4>& q) {
    float sign = 0.0f;
    for (int i = 0; i < 4; ++i) {
        cv::Point2f a = q[static_cast<std::size_t>(i)], b = q[static_cast<std::size_t>((i + 1) % 4)],
                    c = q[static_cast<std::size_t>((i + 2) % 4)];
        float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (std::fabs(cross) < 1e-3f) return false;
        if (sign == 0.0f) sign = cross;
        if ((cross > 0) != (sign > 0)) return false;
    }
    return true;
}

}  // namespace

struct ImageRecognizer::Model {
    cv::Mat descriptors;              // every target's, one row a feature
    std::vector<int> owner;           // target of each row
    std::vector<cv::Point3f> points;  // each row's point on its printed picture, metres (OpenCV axes)
    std::vector<int> featureCount;
};

ImageRecognizer::ImageRecognizer(std::vector<RecognitionTarget> targets)
    : ImageRecognizer(std::move(targets), Options{}) {}

ImageRecognizer::ImageRecognizer(std::vector<RecognitionTarget> targets, Options options)
    : targets_(std::move(targets)), options_(options), model_(std::make_unique<Model>()) {
    cv::Ptr<cv::ORB> orb = MakeOrb(options_.targetFeatures);
    std::vector<cv::Mat> rows;
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        const RecognitionTarget& target = targets_[t];
        int count = 0;
        try {
            cv::Mat grey = target.picture ? GreyOf(*target.picture) : cv::Mat();
            // Besides the picture seen square on, views of it tilted by 60 degrees about its
            // vertical and its horizontal axis (squeezed to half): ORB's features are not made
            // for steep views, so the steep ones are learnt from these.
            const cv::Vec2f views[] = {{1.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 0.5f}};
            for (const cv::Vec2f& squeeze : views) {
                if (grey.empty()) break;
                cv::Mat view;
                cv::resize(grey, view, cv::Size(), squeeze[0], squeeze[1], cv::INTER_AREA);
                std::vector<cv::KeyPoint> keypoints;
                cv::Mat descriptors;
                orb->detectAndCompute(view, cv::noArray(), keypoints, descriptors);
                // Picture coordinates: origin at the centre, +X right, +Y down (as its rows run).
                float sx = target.size.x / static_cast<float>(view.cols);
                float sy = target.size.y / static_cast<float>(view.rows);
                for (const cv::KeyPoint& k : keypoints) {
                    model_->points.emplace_back((k.pt.x + 0.5f - view.cols * 0.5f) * sx,
                                                (k.pt.y + 0.5f - view.rows * 0.5f) * sy, 0.0f);
                    model_->owner.push_back(static_cast<int>(t));
                }
                if (!descriptors.empty()) rows.push_back(descriptors);
                count += static_cast<int>(keypoints.size());
            }
        } catch (const cv::Exception&) {
            count = 0;  // an unreadable target is simply never found
        }
        model_->featureCount.push_back(count);
    }
    if (!rows.empty()) cv::vconcat(rows, model_->descriptors);
}

ImageRecognizer::~ImageRecognizer() = default;

int ImageRecognizer::TargetFeatureCount(int i) const {
    return model_->featureCount.at(static_cast<std::size_t>(i));
}

std::vector<ImageDetection> ImageRecognizer::Detect(const XrCameraImage& image) const {
    std::vector<ImageDetection> found;
    if (image.Empty() || model_->descriptors.empty()) return found;
    try {
        cv::Mat grey(image.height, image.width, CV_8UC1, const_cast<std::uint8_t*>(image.grey.data()));
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        MakeOrb(options_.imageFeatures)->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
        if (keypoints.size() < static_cast<std::size_t>(options_.minInliers)) return found;

        // One search over every target's features: the ratio test then also throws out features
        // that two targets share.
        cv::BFMatcher matcher(cv::NORM_HAMMING);
        std::vector<std::vector<cv::DMatch>> knn;
        matcher.knnMatch(descriptors, model_->descriptors, knn, 2);
        std::vector<std::vector<cv::Point3f>> objectPoints(targets_.size());
        std::vector<std::vector<cv::Point2f>> imagePoints(targets_.size());
        for (const auto& pair : knn) {
            if (pair.size() < 2 || pair[0].distance > options_.ratio * pair[1].distance) continue;
            auto row = static_cast<std::size_t>(pair[0].trainIdx);
            auto t = static_cast<std::size_t>(model_->owner[row]);
            objectPoints[t].push_back(model_->points[row]);
            imagePoints[t].push_back(keypoints[static_cast<std::size_t>(pair[0].queryIdx)].pt);
        }

        const double f = image.FocalPixels();
        cv::Matx33d k(f, 0, image.CenterX(), 0, f, image.CenterY(), 0, 0, 1);
        for (std::size_t t = 0; t < targets_.size(); ++t) {
            const auto& object = objectPoints[t];
            const auto& pixels = imagePoints[t];
            if (static_cast<int>(object.size()) < options_.minInliers) continue;
            std::vector<cv::Point2f> plane;
            plane.reserve(object.size());
            for (const cv::Point3f& p : object)
                plane.emplace_back(p.x, p.y);
            std::vector<unsigned char> mask;
            cv::Mat h =
                cv::findHomography(plane, pixels, cv::RANSAC, options_.ransacPixels, mask, 2000, 0.995);
            if (h.empty()) continue;
            std::vector<cv::Point3f> inObject;
            std::vector<cv::Point2f> inPixels;
            for (std::size_t i = 0; i < mask.size(); ++i) {
                if (!mask[i]) continue;
                inObject.push_back(object[i]);
                inPixels.push_back(pixels[i]);
            }
            int inliers = static_cast<int>(inObject.size());
            // The inliers must spread over the picture: a few features in one corner agree with
            // many wrong outlines.
            float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
            for (const cv::Point3f& p : inObject) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
            if (maxX - minX < options_.minSpread * targets_[t].size.x ||
                maxY - minY < options_.minSpread * targets_[t].size.y)
                continue;
            if (inliers < options_.minInliers ||
                inliers < options_.minInlierShare * static_cast<float>(object.size()))
                continue;

            // The outline: a convex quadrilateral of a sensible size.
            float hw = targets_[t].size.x / 2, hh = targets_[t].size.y / 2;
            std::vector<cv::Point2f> outline{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}, projected;
            cv::perspectiveTransform(outline, projected, h);
            std::array<cv::Point2f, 4> quad{projected[0], projected[1], projected[2], projected[3]};
            if (!Convex(quad)) continue;
            float shortest = 1e9f;
            for (int i = 0; i < 4; ++i)
                shortest = std::min(
                    shortest, static_cast<float>(cv::norm(quad[static_cast<std::size_t>(i)] -
                                                          quad[static_cast<std::size_t>((i + 1) % 4)])));
            if (shortest < options_.minCornerPixels) continue;

            // Pose from the homography: K^-1 H = s [r1 r2 t] for points on the picture's plane.
            cv::Matx33d hm(h);
            cv::Matx33d m = k.inv() * hm;
            cv::Matx31d m1(m(0, 0), m(1, 0), m(2, 0)), m2(m(0, 1), m(1, 1), m(2, 1)),
                m3(m(0, 2), m(1, 2), m(2, 2));
            double scale = 2.0 / (cv::norm(m1) + cv::norm(m2));
            if (m3(2) < 0) scale = -scale;  // the picture lies ahead of the camera
            cv::Matx31d r1 = m1 * scale, r2 = m2 * scale, tv = m3 * scale;
            cv::Matx31d r3(r1(1) * r2(2) - r1(2) * r2(1), r1(2) * r2(0) - r1(0) * r2(2),
                           r1(0) * r2(1) - r1(1) * r2(0));
            cv::Matx33d r(r1(0), r2(0), r3(0), r1(1), r2(1), r3(1), r1(2), r2(2), r3(2));
            cv::Mat w, u, vt;
            cv::SVD::compute(cv::Mat(r), w, u, vt);
            cv::Mat rotation = u * vt;
            cv::Mat rvec, tvec(tv);
            cv::Rodrigues(rotation, rvec);
            // Refined on the inliers (Levenberg-Marquardt from the homography's pose).
            cv::solvePnP(inObject, inPixels, k, cv::noArray(), rvec, tvec, true, cv::SOLVEPNP_ITERATIVE);
            std::vector<cv::Point2f> reprojected;
            cv::projectPoints(inObject, rvec, tvec, k, cv::noArray(), reprojected);
            double squared = 0.0;
            for (std::size_t i = 0; i < reprojected.size(); ++i) {
                cv::Point2f d = reprojected[i] - inPixels[i];
                squared += d.dot(d);
            }
            float rms = static_cast<float>(std::sqrt(squared / std::max<std::size_t>(1, reprojected.size())));
            if (rms > options_.maxReprojectionPixels) continue;

            cv::Matx33d rm;
            cv::Rodrigues(rvec, rm);
            cv::Matx31d tm(tvec.at<double>(0), tvec.at<double>(1), tvec.at<double>(2));
            if (tm(2) <= 0.05) continue;
            ImageDetection d;
            d.target = static_cast<int>(t);
            d.position = FromCv(tm);
            d.right = FromCv(cv::Matx31d(rm(0, 0), rm(1, 0), rm(2, 0)));
            // Picture +Y runs down its rows; its normal out of the print is -Z of its axes.
            d.up = FromCv(cv::Matx31d(-rm(0, 1), -rm(1, 1), -rm(2, 1)));
            d.normal = FromCv(cv::Matx31d(-rm(0, 2), -rm(1, 2), -rm(2, 2)));
            Vector3 toPicture = d.position.normalized();
            float facing = -Vector3::Dot(toPicture, d.normal);
            if (facing < std::cos(options_.maxViewAngle * 0.017453292f)) continue;
            d.matches = static_cast<int>(object.size());
            d.inliers = inliers;
            d.reprojectionPixels = rms;
            for (std::size_t i = 0; i < 4; ++i)
                d.corners[i] = {quad[i].x, quad[i].y};
            found.push_back(d);
        }
    } catch (const cv::Exception&) {
        found.clear();  // a frame OpenCV cannot read is a frame with nothing found
    }
    return found;
}

}  // namespace platform
