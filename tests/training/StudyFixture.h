/*
 * Builds the common ground for the training panel tests: a sound system on the test engine, and a
 * canvas root carrying the panel manager with its hint label. Derived fixtures hang their own
 * panels under root and read messages through HintText.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "tests/platform/engine/EngineFixture.h"
#include "ui/UIManager.h"

namespace furnish::testing {

// An engine with silent, clocked sound and a panel manager whose hint label a test can read.
class StudyTest : public EngineTest {
protected:
    StudyTest() {
        audio =
            std::make_unique<platform::AudioSystem>(*engine, std::make_unique<platform::SilentAudioDevice>());
        // The manager gets its root and hint label inside the batch, before a frame can run.
        engine->BeginBatch();
        root = platform::GameObject::Create("UIManager");
        root->AddComponent<platform::Canvas>();
        root->AddComponent<platform::RectTransform>()->Stretch();
        manager = root->AddComponent<UIManager>();
        manager->UIRoot = root->transform();
        platform::GameObject* hint = platform::GameObject::Create("Hint", root->transform());
        hint->AddComponent<platform::RectTransform>();
        manager->Hint = hint->AddComponent<platform::Text>();
        engine->EndBatch();
    }
    ~StudyTest() override {
        // A last frame runs while sound still exists; then sound goes before the engine it was
        // built on.
        engine->RunFrame();
        audio.reset();
    }

    // Without a label this gives the same empty text as a blank label.
    std::string HintText() const { return manager->Hint ? manager->Hint->text() : ""; }

    std::unique_ptr<platform::AudioSystem> audio;
    platform::GameObject* root = nullptr;
    UIManager* manager = nullptr;
};

}  // namespace furnish::testing
