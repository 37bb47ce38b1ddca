#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"

// A fresh engine with a 720 x 1280 canvas on a screen of the same size (a screen pixel is a
// canvas unit unless a test changes the screen) and an event system.
class WidgetTest : public ::testing::Test {
protected:
    WidgetTest() {
        platform::Input::State().SetScreenSize(720, 1280);
        auto* root = platform::GameObject::Create("Canvas");
        canvas = root->AddComponent<platform::Canvas>();
        platform::GameObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
        engine->RunFrame();
    }

    // An element under `parent` (the canvas by default) at a fixed rectangle of the parent,
    // given by its bottom-left corner and size.
    platform::GameObject* Element(const std::string& name, float x, float y, float w, float h,
                                  platform::GameObject* parent = nullptr) {
        auto* go = platform::GameObject::Create(name, (parent ? parent : canvas->gameObject())->transform());
        auto* rt = go->AddComponent<platform::RectTransform>();
        rt->Place({0, 0}, {x, y}, {w, h});
        return go;
    }
    // An element that catches touches (an image).
    platform::GameObject* Panel(const std::string& name, float x, float y, float w, float h,
                                platform::GameObject* parent = nullptr) {
        auto* go = Element(name, x, y, w, h, parent);
        go->AddComponent<platform::Image>();
        return go;
    }
    platform::Button* MakeButton(const std::string& name, float x, float y, float w, float h, int* clicks,
                                 platform::GameObject* parent = nullptr) {
        auto* b = Panel(name, x, y, w, h, parent)->AddComponent<platform::Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    void Down(int id, float x, float y) {
        platform::Input::State().TouchDown(id, {x, y});
        engine->RunFrame();
    }
    void Move(int id, float x, float y) {
        platform::Input::State().TouchMove(id, {x, y});
        engine->RunFrame();
    }
    void Up(int id) {
        platform::Input::State().TouchUp(id);
        engine->RunFrame();
    }
    void Tap(float x, float y) {
        Down(0, x, y);
        Up(0);
    }
    // A finger moved in even steps, one a frame, and lifted (or kept down).
    void Drag(float x, float y, float dx, float dy, int steps = 10, bool lift = true) {
        Down(0, x, y);
        for (int i = 1; i <= steps; ++i)
            Move(0, x + dx * i / steps, y + dy * i / steps);
        if (lift) Up(0);
    }
    platform::EventSystem* events() { return platform::EventSystem::current(); }

    std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
    platform::Canvas* canvas = nullptr;
};
