#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/SceneLoadOperation.h"

namespace platform {

class Scene;

// Scenes are registered by name and build index with a function that builds their content.
// Loading replaces the loaded scenes; objects marked with DontDestroyOnLoad survive.
class SceneManager {
public:
    using Builder = std::function<void()>;

    static void Register(std::string name, int buildIndex, Builder build);
    // Called inside a frame: the load happens at the end of the frame. Outside a frame: at once.
    // An unknown scene logs an error and changes nothing.
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    // None (and an error logged) for an unknown scene.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
    static Scene* GetActiveScene();
    static std::string ActiveSceneName();
    static int ActiveSceneBuildIndex();
    // Called after every load, with the new scene's name.
    static int AddSceneLoadedListener(std::function<void(const std::string&)> listener);
    static void RemoveSceneLoadedListener(int id);
};

}  // namespace platform
