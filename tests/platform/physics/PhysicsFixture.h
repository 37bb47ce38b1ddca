#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MemoryLogSink.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

// A fresh engine on the 60 fps test clock, with helpers to place colliders.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : log(std::make_shared<platform::MemoryLogSink>()) { platform::Debug::AddSink(log); }
    ~PhysicsTest() override {
        engine.reset();
        platform::Debug::RemoveSink(log);
    }

    // A unit box (or of `size`) at `position` on `layer`.
    platform::BoxCollider* Box(const std::string& name, platform::Vector3 position, int layer = 0,
                               platform::Vector3 size = platform::Vector3::one()) {
        auto* go = platform::GameObject::Create(name);
        go->layer = layer;
        go->transform()->SetPosition(position);
        auto* box = go->AddComponent<platform::BoxCollider>();
        box->size = size;
        return box;
    }

    std::shared_ptr<platform::MemoryLogSink> log;
    std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
};
