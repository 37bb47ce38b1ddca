#pragma once

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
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
    // A rectangle of pixels [x0, x1) × [y0, y1), bottom-left origin.
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Grown by gx across and gy up and down, kept within a width × height target.
        PixelRect Grown(int gx, int gy, int width, int height) const {
            const int nx0 = std::clamp(x0 - gx, 0, width), nx1 = std::clamp(x1 + gx, nx0, width);
            const int ny0 = std::clamp(y0 - gy, 0, height), ny1 = std::clamp(y1 + gy, ny0, height);
            return {nx0, ny0, nx1, ny1};
        }
    };
    // Builds the programs every frame needs; the others are built when first drawn with (each
    // llvmpipe program holds about a megabyte, and a view uses a handful of the 46).
    bool Init(bool es, std::string& error);
    // Builds every program once (and drops them), for a test of the shader sources.
    bool BuildEveryProgram(std::string& error);
    // Draws into `framebuffer` (width x height pixels).
    void Draw(const SceneView& view, std::span<const MeshDraw> draws, GLuint framebuffer, int width,
              int height);
    // Lays a premultiplied picture of the target's size (a texture) over `framebuffer`, within
    // `parts` alone (what lies outside them is clear in the picture).
    void Composite(GLuint texture, GLuint framebuffer, int width, int height,
                   std::span<const PixelRect> parts);

private:
    void DrawBackground(const SceneView& view, int width, int height);
    void DrawMeshes(const SceneView& view, std::span<const MeshDraw> draws, float aspect);
    void DrawMesh(const MeshDraw& draw, int kindOverride, Color colorOverride);
    // Takes the view's camera and lights for the mesh programs (set on each as it is first used).
    void BeginMeshView(const SceneView& view, float aspect);
    // The mesh program of one kind of surface, in use and holding this view's camera and lights;
    // null when it does not build (logged once).
    ShaderProgram* UseMeshProgram(int kind, bool textured, bool normals, bool occlusion);
    void DrawShadows(const SceneView& view, std::span<const MeshDraw> draws, float aspect);
    static std::vector<PixelRect> OutlinedScreenRects(const SceneView& view, std::span<const MeshDraw> draws,
                                                      int width, int height);
    void DrawOutlines(const SceneView& view, std::span<const MeshDraw> draws, GLuint framebuffer, int width,
                      int height);
    void Blur(const SceneView& view, GLuint framebuffer, int width, int height);
    void FullScreen(ShaderProgram& program);

    // A program built on its first use; null (and logged once) when it does not build.
    struct LazyProgram {
        ShaderProgram program;
        bool tried = false, built = false;
    };
    ShaderProgram* Ready(LazyProgram& lazy, const char* vertex, std::string_view fragmentHead,
                         const char* fragment);

    // Mesh programs by kind (0..4, see Shaders.h), textured or not, with normals or not, with the
    // room's test or not.
    struct MeshProgram {
        LazyProgram lazy;
        bool viewSet = false;  // this view's uniforms are set
    };
    MeshProgram meshPrograms_[5][2][2][2];
    bool es_ = false;
    struct ViewUniforms {
        Matrix4x4 viewProjection;
        Vector3 cameraPosition, lightDirection, lightColor, ambient;
    } viewUniforms_;
    LazyProgram shadowPrograms_[2];  // without the room's test, with it
    ShaderProgram blitProgram_;
    LazyProgram blurProgram_;
    LazyProgram dilateProgram_;
    LazyProgram outlineProgram_;
    GlVertexArray emptyVertexArray_;
    GlVertexArray quadVertexArray_;
    GlBuffer quadBuffer_;
    RenderTarget sceneTarget_{true};
    RenderTarget blurTarget_{false};
    RenderTarget blurHalfTarget_{false};
    RenderTarget maskTarget_{false};
    RenderTarget growTarget_{false};
    RenderTarget grownTarget_{false};
    std::vector<std::size_t> order_;
    const SceneView* meshView_ = nullptr;  // the view being drawn (for its occlusion)
    int viewportWidth_ = 0;
    int viewportHeight_ = 0;
};

}  // namespace platform
