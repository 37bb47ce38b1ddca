#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/host/EglGpuContext.h"
#include "platform/render/GpuContext.h"
#include "platform/xr/ImageRecognizer.h"
#include "platform/xr/ReferenceImageLibrary.h"
#include "platform/xr/RoomGeometry.h"
#include "platform/xr/RoomLoader.h"
#include "platform/xr/XrCameraFeed.h"

// A headless GPU context, a shipped room, its camera picture at the session's reduced size and
// a recognizer of the room's printed pictures: camera pictures from any pose, and the room's
// own knowledge of where each picture hangs to measure the recogniser against.
class RecognitionTest : public ::testing::Test {
protected:
    static constexpr int kImageHeight = 960;

    void SetUpRoom(const std::string& roomName) {
        std::string error;
        context = platform::EglGpuContext::Create(64, 64, error);
        if (!context) GTEST_SKIP() << "no headless OpenGL here: " << error;
        auto loaded = platform::RoomLoader::LoadNamed(roomName);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        room = loaded.room;
        geometry = std::make_unique<platform::RoomGeometry>(*room);
        feed = platform::XrCameraFeed::Create(*room, context->IsEs(), kImageHeight, error);
        ASSERT_TRUE(feed) << error;
        library = platform::ReferenceImageLibrary::FromRoom(*room);
        std::vector<platform::RecognitionTarget> targets;
        for (const auto& image : library.images)
            targets.push_back({image.name, image.picture, image.size});
        recognizer = std::make_unique<platform::ImageRecognizer>(std::move(targets));
    }
    void TearDown() override {
        feed.reset();
        context.reset();
    }

    // The camera's picture from a pose (drawn and read back at once).
    platform::XrCameraImage Shoot(const platform::XrCameraPose& pose, std::int64_t index = 0) {
        platform::XrFrame frame;
        frame.index = index;
        frame.pose = pose;
        frame.rotation = pose.rotation();
        frame.verticalFov = 60.0f;
        frame.aspect = 9.0f / 16.0f;
        feed->Capture(frame);
        auto image = feed->Take();
        return image ? *image : platform::XrCameraImage{};
    }
    // A pose at `distance` from a picture's centre, `angle` degrees from its normal towards its
    // right, looking at the centre.
    platform::XrCameraPose Facing(const std::string& name, float distance, float angle) const {
        const platform::RoomSurface& s = Surface(name);
        float a = angle * 0.017453292f;
        platform::Vector3 from =
            s.center + (s.normal * std::cos(a) + s.halfU.normalized() * std::sin(a)) * distance;
        return LookingAt(from, s.center);
    }
    static platform::XrCameraPose LookingAt(platform::Vector3 from, platform::Vector3 at) {
        platform::Vector3 d = at - from;
        float flat = std::sqrt(d.x * d.x + d.z * d.z);
        platform::XrCameraPose pose;
        pose.position = from;
        pose.yaw = std::atan2(d.x, d.z) * 57.29578f;
        pose.pitch = -std::atan2(d.y, flat) * 57.29578f;
        return pose;
    }
    const platform::RoomSurface& Surface(const std::string& name) const {
        for (std::size_t i = 0; i < room->pictures.size(); ++i) {
            if (room->pictures[i].name == name)
                return geometry
                    ->surfaces()[static_cast<std::size_t>(geometry->PictureSurface(static_cast<int>(i)))];
        }
        ADD_FAILURE() << "no picture " << name;
        return geometry->surfaces().front();
    }
    int TargetIndex(const std::string& name) const {
        for (std::size_t i = 0; i < library.images.size(); ++i) {
            if (library.images[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }

    std::unique_ptr<platform::GpuContext> context;
    std::shared_ptr<const platform::RoomDescription> room;
    std::unique_ptr<platform::RoomGeometry> geometry;
    std::unique_ptr<platform::XrCameraFeed> feed;
    platform::ReferenceImageLibrary library;
    std::unique_ptr<platform::ImageRecognizer> recognizer;
};
