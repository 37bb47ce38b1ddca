#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/AsyncOperation.h"
#include "platform/base/MeshData.h"
#include "platform/engine/Transform.h"
#include "platform/render/FrameSignature.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneGpuCache.h"

namespace platform {

class Camera;
class Engine;
class MeshRenderer;

// Puts the scene on screen: in the engine's Render phase it starts the frame and draws every
// enabled camera (lowest depth first) with the mesh renderers of its culling mask, the lights
// and the contact shadows; in the FrameEnd phase it ends the frame and presents it. Interface
// drawing registers its Render system after this one and lands on top; end-of-frame routines
// see (and can capture) the finished frame before it is presented.
//
// Without a renderer (the no-GPU headless mode) it registers nothing and costs nothing; cameras'
// ray functions work all the same. GPU copies of meshes and pictures are made on first draw and
// kept here, so the system must go before the renderer and its context.
class SceneRenderSystem {
public:
    struct Options {
        bool present = true;  // call the context's Present at the end of each frame
    };

    SceneRenderSystem(Engine& engine, Renderer* renderer);
    SceneRenderSystem(Engine& engine, Renderer* renderer, Options options);
    ~SceneRenderSystem();
    SceneRenderSystem(const SceneRenderSystem&) = delete;
    SceneRenderSystem& operator=(const SceneRenderSystem&) = delete;

    bool HasGpu() const { return renderer_ != nullptr; }
    // The Render step: BeginFrame, then every camera. Screen's size follows the render target.
    void RenderCameras();
    // The FrameEnd step: EndFrame, then Present when asked to.
    void FinishFrame();

    // For hosts that keep the last image when nothing changed: gathers this frame's scene and
    // tells whether it differs from the one last drawn (always true before the first draw).
    // RenderCameras then uses what was gathered here.
    bool SceneChanged();
    // This frame's RenderCameras draws nothing and leaves the image on screen as it is; its
    // FinishFrame neither ends nor presents a frame.
    void SkipThisFrame() { skipFrame_ = true; }
    // Forgets the scene last drawn, so the next SceneChanged is true (after a resize, or when
    // something else drew on the screen).
    void ForgetDrawn() { drawnValid_ = false; }

    const SceneGpuCache& gpuCache() const { return cache_; }

    // The bytes of mesh data and pictures that PrepareMeshes puts on the GPU in one frame.
    static constexpr std::size_t UploadBytesPerFrame = std::size_t(4) << 20;
    // Puts `meshes` and then `pictures` on the GPU of the scene renderer a slice at a time (pictures a
    // band of rows at a time, their mipmaps once the last band is in), within this budget a frame (what
    // fits of it is sent at once, the rest in the next frames' Render steps, drawn or kept), so that a
    // large model stalls no frame; done once all of them are there, or at once when nothing draws the
    // scene. Their first draw then finds them ready and draws them whole.
    static std::shared_ptr<AsyncOperation> PrepareMeshes(
        std::vector<std::shared_ptr<const MeshData>> meshes,
        std::vector<std::shared_ptr<const Picture>> pictures = {});

private:
    class Preparation;
    void UploadPrepared();

    struct Prepared {
        MeshRenderer* renderer;
        const Transform* owner;  // the renderer's parent: the object it is a part of, if any
        int layer;
        Matrix4x4 world;
    };
    struct Background {
        std::weak_ptr<const Picture> shown;
        std::unique_ptr<Texture> texture;
    };
    struct Occlusion {
        std::weak_ptr<const DepthImage> shown;
        std::unique_ptr<DepthTexture> texture;
    };

    void Prepare();
    void Sign(const std::vector<Camera*>& cameras, FrameSignature& signature) const;
    void DrawCamera(const Camera& camera);
    const Texture* BackgroundOf(const Camera& camera);
    const DepthTexture* OcclusionOf(const Camera& camera);

    Engine& engine_;
    Renderer* renderer_;
    Options options_;
    std::vector<int> systemIds_;
    SceneGpuCache cache_;
    std::unordered_map<int, Background> backgrounds_;  // by camera instance id
    std::unordered_map<int, Occlusion> occlusions_;    // by camera instance id
    std::vector<Prepared> prepared_;
    std::vector<MeshDraw> draws_;
    std::vector<float> drawDepths_;  // each draw's object along the view
    std::vector<std::size_t> drawOrder_;
    std::vector<MeshDraw> sortedDraws_;  // nearest object first
    std::vector<RenderBounds> shadows_;
    std::vector<int> shadowLayers_;
    std::vector<RenderBounds> cameraShadows_;
    bool frameOpen_ = false;
    bool preparedThisFrame_ = false;
    bool skipFrame_ = false;
    std::vector<std::shared_ptr<Preparation>> preparations_;
    std::size_t uploadBudget_ = UploadBytesPerFrame;       // what is left of this frame's
    static inline SceneRenderSystem* uploader_ = nullptr;  // the one that takes PrepareMeshes
    FrameSignature pending_, drawn_;
    bool pendingValid_ = false, drawnValid_ = false;
};

}  // namespace platform
