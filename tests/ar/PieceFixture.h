#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "ar/ARObject.h"
#include "ar/TouchHandler.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputState.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Vector2.h"
#include "platform/physics/BoxCollider.h"

namespace furnish::test {

// An engine on the test clock with stand-in indicator templates, pieces built the way the
// placement controller builds them, and fingers written to the engine's input.
class PieceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<platform::Engine>();
        TouchHandler::lastTouchCount = 0;
        for (const char* name : {ARObject::TranslationIndicatorName, ARObject::RotationIndicatorName}) {
            platform::Resources::Register(name, [](platform::GameObject& root) {
                platform::GameObject::Create("Arrow", root.transform());
            });
        }
    }
    void TearDown() override {
        engine.reset();
        TouchHandler::lastTouchCount = 0;
    }

    // A root with the visible model as child 0 carrying a unit box collider.
    ARObject* Place(platform::Vector3 at = {0, 0, 2}, platform::Vector3 scale = platform::Vector3::one()) {
        platform::GameObject* root = platform::GameObject::Create("Piece");
        platform::GameObject* shown = platform::GameObject::Create("Model", root->transform());
        shown->AddComponent<platform::BoxCollider>();
        root->transform()->SetPosition(at);
        root->transform()->SetLocalScale(scale);
        auto* piece = root->AddComponent<ARObject>();
        piece->Init(at);
        return piece;
    }

    void Down(int finger, platform::Vector2 at) { engine->input().TouchDown(finger, at); }
    void Move(int finger, platform::Vector2 to) { engine->input().TouchMove(finger, to); }
    void Up(int finger) { engine->input().TouchUp(finger); }
    void Frame(int count = 1) { engine->RunFrames(count); }
    // Lifts every finger in `fingers` and runs the frames that end them.
    void LiftAll(std::initializer_list<int> fingers) {
        for (int f : fingers)
            Up(f);
        Frame(2);
    }

    std::unique_ptr<platform::Engine> engine;
};

}  // namespace furnish::test
