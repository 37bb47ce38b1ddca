/*
 * Gives the XR tests a ready scene: an engine, a loaded room, a session over it, a camera object
 * that follows the session's pose, and one object carrying the three trackers. Tests steer through
 * the session, advance time through the engine and read results from the tracker pointers or the
 * log.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MemoryLogSink.h"
#include "platform/xr/ARPlaneManager.h"
#include "platform/xr/ARPointCloudManager.h"
#include "platform/xr/ARPoseDriver.h"
#include "platform/xr/ARTrackedImageManager.h"
#include "platform/xr/RoomLoader.h"
#include "platform/xr/XrSession.h"

// An engine on the test clock, a shipped room, a session and a scene with the AR camera and
// the three trackers on one object (as the AR scenes have them).
class XrTest : public ::testing::Test {
protected:
    explicit XrTest(const std::string& roomName = "living-room", std::uint64_t seed = 1)
        : log(std::make_shared<platform::MemoryLogSink>()) {
        // Added before the room is loaded, so that messages from the whole setup can be checked.
        platform::Debug::AddSink(log);
        auto loaded = platform::RoomLoader::LoadNamed(roomName);
        // ADD_FAILURE records the failure without returning, so construction carries on after it.
        if (!loaded.ok()) ADD_FAILURE() << loaded.error;
        room = loaded.room;
        session = std::make_unique<platform::XrSession>(*engine, room, seed);
        camera = platform::GameObject::Create("AR Camera");
        camera->AddComponent<platform::ARPoseDriver>();
        trackers = platform::GameObject::Create("AR Session Origin");
        planes = trackers->AddComponent<platform::ARPlaneManager>();
        pointCloud = trackers->AddComponent<platform::ARPointCloudManager>();
        images = trackers->AddComponent<platform::ARTrackedImageManager>();
    }
    ~XrTest() override {
        // The session was built on the engine and goes first. The sink is removed last and still
        // receives what the teardown logs.
        session.reset();
        engine.reset();
        platform::Debug::RemoveSink(log);
    }

    std::shared_ptr<platform::MemoryLogSink> log;
    std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
    std::shared_ptr<const platform::RoomDescription> room;
    std::unique_ptr<platform::XrSession> session;
    // Plain pointers into the scene, which the fixture does not delete.
    platform::GameObject* camera = nullptr;
    platform::GameObject* trackers = nullptr;
    platform::ARPlaneManager* planes = nullptr;
    platform::ARPointCloudManager* pointCloud = nullptr;
    platform::ARTrackedImageManager* images = nullptr;
};
