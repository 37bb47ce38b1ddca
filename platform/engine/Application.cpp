/*
 * Static accessors that keep nothing themselves: each call reads or writes the settings of the
 * running Engine. An engine must therefore exist first, since Engine::Get aborts the process
 * without one.
 */
#include "platform/engine/Application.h"

#include "platform/engine/Engine.h"

namespace platform {

int Application::targetFrameRate() {
    return Engine::Get().app().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    Engine::Get().app().targetFrameRate = fps;
}
bool Application::screenNeverSleeps() {
    return Engine::Get().app().screenNeverSleeps;
}
void Application::SetScreenNeverSleeps(bool neverSleeps) {
    Engine::Get().app().screenNeverSleeps = neverSleeps;
}
const std::string& Application::dataRoot() {
    return Engine::Get().app().dataRoot;
}

void Application::SetDataRoot(std::string path) {
    Engine& e = Engine::Get();
    e.app().dataRoot = std::move(path);
    // The open preferences belong to the old root's file; they are saved and dropped so that the
    // next use opens the new root's.
    e.ResetPreferences();
}

const std::string& Application::persistentDataPath() {
    auto& app = Engine::Get().app();
    // Derived on the first read and then kept, so a later SetDataRoot does not move it.
    if (app.persistentDataPath.empty()) app.persistentDataPath = app.dataRoot + "/persistent";
    return app.persistentDataPath;
}

void Application::SetPersistentDataPath(std::string path) {
    Engine::Get().app().persistentDataPath = std::move(path);
}
void Application::Quit() {
    Engine::Get().app().quitRequested = true;
}
bool Application::isQuitRequested() {
    return Engine::Get().app().quitRequested;
}

}  // namespace platform
