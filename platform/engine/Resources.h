#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class GameObject;
class Transform;

// Templates registered by name ("UIPanel/ScanPanel", "UI/Hint"): a builder fills the root object
// it is handed (named after the last part of the name) with components and children.
class Resources {
public:
    using Builder = std::function<void(GameObject& root)>;

    static void Register(std::string name, Builder build);
    static bool Exists(std::string_view name);
    // A new copy of the template under `parent` (none: a root of the active scene), built fresh
    // and woken as a whole. None (and an error logged) for an unknown name.
    static GameObject* Instantiate(std::string_view name, Transform* parent = nullptr);
    // The template object itself, built once and kept inactive outside the scenes, for
    // Object::Instantiate. None (and an error logged) for an unknown name.
    static GameObject* Load(std::string_view name);
};

}  // namespace platform
