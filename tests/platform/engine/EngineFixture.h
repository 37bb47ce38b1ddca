/*
 * Gives tests a fresh engine with a readable log, and a component that writes down its lifecycle
 * calls in order. The engine is built before the log is attached, so messages from its
 * construction are not captured.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MemoryLogSink.h"

// A fresh engine on the 60 fps test clock and a log the test can read.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : log(std::make_shared<platform::MemoryLogSink>()) { platform::Debug::AddSink(log); }
    ~EngineTest() override {
        // The engine goes first so that anything logged during its teardown still reaches the
        // sink, which is then removed.
        engine.reset();
        platform::Debug::RemoveSink(log);
    }

    std::shared_ptr<platform::MemoryLogSink> log;
    std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
};

// Records lifecycle steps as "name:Step" into a shared list.
class Recorder : public platform::Component {
public:
    // Shared ownership lets a test read the list after the component is destroyed, and lets
    // several recorders write into one list.
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
    std::string label = "r";
    int updates = 0;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* step) { events->push_back(label + ":" + step); }
};
