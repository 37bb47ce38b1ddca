#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/render/GlObject.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SceneView.h"
#include "platform/render/ShaderProgram.h"

namespace platform {

// Draws the 3D part of a frame: the camera picture, opaque meshes in call order, contact
// shadows, blended meshes farthest first, outlines, then the blur.
class SceneRenderer {
public:
    bool Init(bool es, std::string& error);
    // Draws into `framebuffer` (width x height pixels).
    void Draw(const SceneView& view, std::span<const MeshDraw> draws, GLuint framebuffer, int width,
              int height);

private:
    void DrawBackground(const SceneView& view, int width, int height);
    void DrawMeshes(const SceneView& view, std::span<const MeshDraw> draws, float aspect);
    void DrawMesh(const MeshDraw& draw, int kindOverride, Color colorOverride);
    void DrawShadows(const SceneView& view, std::span<const MeshDraw> draws, float aspect);
    void DrawOutlines(const SceneView& view, std::span<const MeshDraw> draws, float aspect,
                      GLuint framebuffer, int width, int height);
    void Blur(const SceneView& view, GLuint framebuffer, int width, int height);
    void FullScreen(ShaderProgram& program);

    ShaderProgram meshProgram_;
    ShaderProgram shadowProgram_;
    ShaderProgram blitProgram_;
    ShaderProgram blurProgram_;
    ShaderProgram dilateProgram_;
    ShaderProgram outlineProgram_;
    GlVertexArray emptyVertexArray_;
    GlVertexArray quadVertexArray_;
    GlBuffer quadBuffer_;
    std::unique_ptr<Texture> white_;
    RenderTarget sceneTarget_{true};
    RenderTarget blurTarget_{false};
    RenderTarget blurHalfTarget_{false};
    RenderTarget maskTarget_{false};
    RenderTarget growTarget_{false};
    RenderTarget grownTarget_{false};
    std::vector<std::size_t> order_;
    int viewportWidth_ = 0;
    int viewportHeight_ = 0;
};

}  // namespace platform
