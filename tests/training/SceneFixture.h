#pragma once

#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/engine/LayerMask.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "tests/platform/engine/EngineFixture.h"
#include "training/THManager.h"

namespace furnish::testing {

// A training scene's bones: the main camera looking down at the origin from the front, the
// highlighting manager with its see-through material, and helpers for boxes and the mouse.
class SceneTest : public EngineTest {
protected:
    SceneTest() {
        platform::GameObject* cam = platform::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition({0.0f, 4.0f, 4.0f});
        cam->transform()->LookAt(platform::Vector3{0.0f, 0.0f, 0.0f});
        camera = cam->AddComponent<platform::Camera>();
        platform::GameObject* managers = platform::GameObject::Create("Managers");
        th = managers->AddComponent<THManager>();
        th->ReplaceMat = seeThrough;
    }

    std::shared_ptr<const platform::MeshData> BoxMesh(platform::Vector3 size = {0.4f, 0.1f, 0.4f}) {
        return std::make_shared<const platform::MeshData>(platform::primitives::Box(size.x, size.y, size.z));
    }

    // An object with a mesh of one material (or `slots` materials) and a fitted box collider.
    platform::GameObject* Solid(const std::string& name, platform::Vector3 at,
                                platform::Transform* parent = nullptr, int slots = 1) {
        platform::GameObject* go = platform::GameObject::Create(name, parent);
        go->transform()->SetPosition(at);
        auto* renderer = go->AddComponent<platform::MeshRenderer>();
        renderer->sharedMesh = BoxMesh();
        std::vector<std::shared_ptr<platform::Material>> materials;
        for (int i = 0; i < slots; ++i)
            materials.push_back(std::make_shared<platform::Material>());
        renderer->SetSharedMaterials(materials);
        go->AddComponent<platform::BoxCollider>()->FitTo(*renderer->sharedMesh);
        return go;
    }

    // A large floor on the layer the drag ray follows.
    platform::GameObject* Floor() {
        platform::GameObject* floor = platform::GameObject::Create("Floor");
        floor->layer = platform::LayerMask::NameToLayer("InstallCollider");
        floor->transform()->SetPosition({0.0f, -0.01f, 0.0f});
        floor->AddComponent<platform::BoxCollider>()->size = {20.0f, 0.02f, 20.0f};
        return floor;
    }

    // The mouse over a world point.
    void MouseAt(platform::Vector3 world) {
        const platform::Vector3 screen = camera->WorldToScreenPoint(world);
        platform::Input::State().SetMousePosition({screen.x, screen.y});
    }
    void Button(int button, bool down) { platform::Input::State().SetMouseButton(button, down); }
    void Frames(int n) { engine->RunFrames(n); }

    platform::Camera* camera = nullptr;
    THManager* th = nullptr;
    std::shared_ptr<platform::Material> seeThrough =
        std::make_shared<platform::Material>(platform::Material::SeeThroughMaterial());
};

}  // namespace furnish::testing
