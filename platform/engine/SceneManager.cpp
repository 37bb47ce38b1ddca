/*
 * Forwards each static scene call to the engine that Engine::Get() returns. No state is kept here,
 * so registered scenes, the active scene and the listeners all belong to that engine.
 */
#include "platform/engine/SceneManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"

namespace platform {

void SceneManager::Register(std::string name, int buildIndex, Builder build) {
    Engine::Get().RegisterScene(std::move(name), buildIndex, std::move(build));
}
void SceneManager::LoadScene(std::string_view name) {
    Engine::Get().LoadScene(name);
}
void SceneManager::LoadScene(int buildIndex) {
    Engine::Get().LoadScene(buildIndex);
}
std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    return Engine::Get().LoadSceneAsync(name);
}
std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return Engine::Get().LoadSceneAsync(buildIndex);
}
Scene* SceneManager::GetActiveScene() {
    return Engine::Get().activeScene();
}
std::string SceneManager::ActiveSceneName() {
    // Needs an active scene. The name is returned by value, so the caller's string doesn't depend
    // on that scene staying loaded.
    return Engine::Get().activeScene()->name();
}
int SceneManager::ActiveSceneBuildIndex() {
    return Engine::Get().activeScene()->buildIndex();
}
// Keep the returned id: it is what RemoveSceneLoadedListener takes.
int SceneManager::AddSceneLoadedListener(std::function<void(const std::string&)> listener) {
    return Engine::Get().AddSceneLoadedListener(std::move(listener));
}
void SceneManager::RemoveSceneLoadedListener(int id) {
    Engine::Get().RemoveSceneLoadedListener(id);
}

}  // namespace platform
