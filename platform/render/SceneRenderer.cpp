/*
 * Draws one camera's view with OpenGL and can lay a finished texture over a framebuffer. Draw runs
 * its passes in a fixed order: clear, background picture, meshes (opaque, then blended), contact
 * shadows, outlines and, when asked for, a blur of all that. The mesh pass works out the uniforms
 * of the view and the outline pass draws its silhouettes with the same programs, so it has to come
 * later. Init needs a current GL context and comes first; apart from the blit program, shader
 * variants are built on first use, and a pass whose program fails to build is left out. The passes
 * share GL state, so each sets what it depends on and Draw puts the rest back at its end.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Debug.h"
#include "platform/render/OcclusionShader.h"
#include "platform/render/Shaders.h"

namespace platform {

namespace {

// The kind after the four that KindOf gives: a flat colour, with no picture and no room test.
// DrawMesh takes it as an override for laying depth and for outline silhouettes. It is also the
// highest first index into meshPrograms_, so a new material kind has to move it.
constexpr int kMaskKind = 4;
// Front faces are clockwise in the engine, and stay so in GL's window.
constexpr GLenum kFront = GL_CW;
constexpr GLenum kMirroredFront = GL_CCW;

// The determinant of the upper left 3x3 part, whose sign tells whether the matrix mirrors. A scale
// of (-1, 1, 1) gives -1, so DrawMesh takes counter-clockwise faces as the front; a scale of (-1,
// -1, 1) gives 1 and keeps the usual winding.
float Determinant3(const Matrix4x4& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}
// Outline widths and blur sigmas are given in pixels of a target this high and scaled by height /
// 1280, so that they keep their share of the image at other resolutions.
constexpr float kReferenceHeight = 1280.0f;
// The largest radius, in taps, that Blur hands to its shader; wider blurs space their taps out
// instead of adding more.
constexpr int kMaxBlurTaps = 24;
constexpr float kMaxBlurSigma = 18.0f;  // pixels at the reference height, at spread 1

// The numbers go into the shader as KIND and index meshPrograms_, so the three have to change
// together. A value outside the enumerators falls through to 0 and is drawn as Lit.
int KindOf(MaterialKind kind) {
    switch (kind) {
        case MaterialKind::Lit:
            return 0;
        case MaterialKind::Unlit:
            return 1;
        case MaterialKind::FillLevel:
            return 2;
        case MaterialKind::SeeThrough:
            return 3;
    }
    return 0;
}

// The lines that pick a mesh program's variant, then the occlusion test it shares.
std::string MeshHead(int kind, int textured, int normals, bool occlusion) {
    // Each define needs a line of its own, hence the newlines. The fragment source is appended
    // after this head, so the defines and the occlusion functions are known before its first line.
    return "#define KIND " + std::to_string(kind) + "\n#define TEXTURED " + std::to_string(textured) +
           "\n#define NORMALS " + std::to_string(normals) + "\n" +
           (occlusion ? shaders::kWithOcclusion : shaders::kWithoutOcclusion) + shaders::kOcclusionFunctions;
}

std::string ShadowHead(bool occlusion) {
    return std::string(occlusion ? shaders::kWithOcclusion : shaders::kWithoutOcclusion) +
           shaders::kOcclusionFunctions;
}

}  // namespace

// Keeps `es` because the programs built later by Ready need it too. The blit program is the one
// built here, as the background, Composite and the half-size blur use it without checking; when it
// fails, nothing else is created.
bool SceneRenderer::Init(bool es, std::string& error) {
    es_ = es;
    if (!blitProgram_.Build(shaders::kFullScreenVertex, shaders::kBlitFragment, es, error)) {
        error = "scene shaders: " + error;
        return false;
    }
    // Has no attributes: FullScreen draws three vertices without a buffer, and core profiles still
    // want a vertex array bound for that.
    emptyVertexArray_ = GlVertexArray(GenVertexArray());
    quadVertexArray_ = GlVertexArray(GenVertexArray());
    quadBuffer_ = GlBuffer(GenBuffer());
    // Two triangles over the square from -1 to 1, six corners of two floats, for the shadow blobs.
    // The vertex array remembers the buffer and its layout, so drawing a blob later needs just the
    // array bound.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glBindVertexArray(quadVertexArray_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_.Id());
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::Draw(const SceneView& view, std::span<const MeshDraw> draws, GLuint framebuffer,
                         int width, int height) {
    if (width <= 0 || height <= 0) return;
    // When the scene target cannot be had, `blur` is false and the view is drawn sharp, straight
    // into the framebuffer.
    const bool blur = view.blurEnabled && view.blurSpread > 0.0f && sceneTarget_.Ensure(width, height);
    GLuint target = blur ? sceneTarget_.Framebuffer() : framebuffer;
    // Without a clear colour the scene goes on top of what the framebuffer already shows. That
    // image is copied into the scene target first, or the blur, which overwrites the framebuffer
    // at the end, would lose it. Depth is not copied, as it is cleared below in either case.
    if (blur && !view.clearColor) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor and the write masks, so state left by earlier drawing could keep
    // parts of the target from being cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (view.clearColor) {
        glClearColor(view.clearColor->r, view.clearColor->g, view.clearColor->b, view.clearColor->a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Kept for the room test, which DrawMesh and DrawShadows ask for in terms of the viewport's
    // size.
    viewportWidth_ = width;
    viewportHeight_ = height;
    if (view.background != nullptr) DrawBackground(view, width, height);
    DrawMeshes(view, draws, aspect);
    // DrawMesh leaves culling as the last mesh needed it; with it on, the flat shadow quads could
    // be dropped for their winding.
    glDisable(GL_CULL_FACE);
    DrawShadows(view, draws, aspect);
    DrawOutlines(view, draws, target, width, height);
    if (blur) Blur(view, framebuffer, width, height);
    // Points at the caller's view, which need not outlive this call.
    meshView_ = nullptr;
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Builds a program the first time it is wanted and remembers the outcome either way. `tried` is
// set before the build, so a broken shader is logged once and gives null from then on, instead of
// being compiled again each frame. After the first call the source arguments have no effect.
ShaderProgram* SceneRenderer::Ready(LazyProgram& lazy, const char* vertex, std::string_view fragmentHead,
                                    const char* fragment) {
    if (!lazy.tried) {
        lazy.tried = true;
        std::string error;
        lazy.built = lazy.program.Build(vertex, std::string(fragmentHead) + fragment, es_, error);
        if (!lazy.built) Debug::LogError("scene shaders: " + error);
    }
    return lazy.built ? &lazy.program : nullptr;
}

// Compiles 5 kinds x 2 x 2 x 2 = 40 mesh variants and the five other lazy programs, stopping at
// the first failure with its message in `error`. The results are local and thrown away: this
// checks the shaders and does not warm up the programs that Draw uses. Call it after Init, which
// sets es_.
bool SceneRenderer::BuildEveryProgram(std::string& error) {
    for (int kind = 0; kind <= kMaskKind; ++kind)
        for (int textured = 0; textured < 2; ++textured)
            for (int normals = 0; normals < 2; ++normals)
                for (bool occlusion : {false, true}) {
                    ShaderProgram program;
                    if (!program.Build(shaders::kMeshVertex,
                                       MeshHead(kind, textured, normals, occlusion) + shaders::kMeshFragment,
                                       es_, error))
                        return false;
                }
    ShaderProgram program;
    return program.Build(shaders::kShadowVertex, ShadowHead(false) + shaders::kShadowFragment, es_, error) &&
           program.Build(shaders::kShadowVertex, ShadowHead(true) + shaders::kShadowFragment, es_, error) &&
           program.Build(shaders::kFullScreenVertex, shaders::kBlurFragment, es_, error) &&
           program.Build(shaders::kFullScreenVertex, shaders::kDilateFragment, es_, error) &&
           program.Build(shaders::kFullScreenVertex, shaders::kOutlineFragment, es_, error);
}

// Lays `texture`, stretched over the whole width and height, on the framebuffer within `parts`.
// Its colours must be premultiplied by alpha, as the blend function adds them as they are. The
// parts should not overlap, or the shared pixels are blended twice.
void SceneRenderer::Composite(GLuint texture, GLuint framebuffer, int width, int height,
                              std::span<const PixelRect> parts) {
    if (parts.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    blitProgram_.Use();
    blitProgram_.Set("uSource", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (const PixelRect& r : parts) {
        // x1 and y1 lie just outside the rectangle: x0 = 10 and x1 = 30 is 20 pixels wide. The
        // scissor cuts a full-screen triangle, so a pixel reads the same spot of the texture
        // whichever part it belongs to.
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        FullScreen(blitProgram_);
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// Expects `program` to be in use with its textures bound. The uv rectangle is set each time
// because uniforms stay with a program, and DrawBackground leaves a cropped, flipped one in the
// blit program.
void SceneRenderer::FullScreen(ShaderProgram& program) {
    program.Set("uUvRect", Vector4{0, 0, 1, 1});
    glBindVertexArray(emptyVertexArray_.Id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Runs after the clear and before the meshes. With the depth test off no depth is written either,
// so everything drawn later covers the picture.
void SceneRenderer::DrawBackground(const SceneView& view, int width, int height) {
    const Texture& picture = *view.background;
    // The crop holds the uv offset in x, y and the size in z, w. A crop of (0, 0.25, 1, 0.5) is
    // passed on below as (0, 0.75, 1, -0.5), so v runs from 0.75 down to 0.25.
    const Vector4 crop = CropToAspect(picture.Width(), picture.Height(), width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    blitProgram_.Use();
    blitProgram_.Set("uSource", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture.Id());
    // The picture's rows run top to bottom while the viewport's v runs upwards: flip v.
    blitProgram_.Set("uUvRect", Vector4{crop.x, crop.y + crop.w, crop.z, -crop.w});
    glBindVertexArray(emptyVertexArray_.Id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Puts the variant for these four choices in use and returns it, or null when it did not build, in
// which case DrawMesh skips the mesh.
ShaderProgram* SceneRenderer::UseMeshProgram(int kind, bool textured, bool normals, bool occlusion) {
    MeshProgram& chosen = meshPrograms_[kind][textured ? 1 : 0][normals ? 1 : 0][occlusion ? 1 : 0];
    // Asks before calling Ready so that the head's strings are put together once per variant and
    // not for every mesh drawn.
    if (!chosen.lazy.tried)
        Ready(chosen.lazy, shaders::kMeshVertex, MeshHead(kind, textured ? 1 : 0, normals ? 1 : 0, occlusion),
              shaders::kMeshFragment);
    ShaderProgram* program = chosen.lazy.built ? &chosen.lazy.program : nullptr;
    if (!program) return nullptr;
    program->Use();
    // Uniforms stay with their program, so the ones shared by a whole view are sent once per
    // variant and view; BeginMeshView clears the flag. `occlusion` is true only when DrawMesh has
    // seen a non-null meshView_, which makes the dereference below valid.
    if (!chosen.viewSet) {
        const ViewUniforms& v = viewUniforms_;
        program->Set("uViewProjection", v.viewProjection);
        program->Set("uCameraPosition", v.cameraPosition);
        program->Set("uLightDirection", v.lightDirection);
        program->Set("uLightColor", v.lightColor);
        program->Set("uAmbient", v.ambient);
        program->Set("uTexture", 0);
        if (occlusion) SetOcclusionUniforms(*program, *meshView_, viewportWidth_, viewportHeight_);
        chosen.viewSet = true;
    }
    return program;
}

// A negative kindOverride draws the material as it is and ignores colorOverride; otherwise that
// kind and colour replace the material's. Mesh and material must not be null, which the callers
// check. Depth state and the blend function are the caller's, while culling is changed here and
// left changed.
void SceneRenderer::DrawMesh(const MeshDraw& draw, int kindOverride, Color colorOverride) {
    const Material& material = *draw.material;
    const Mesh& mesh = *draw.mesh;
    const int kind = kindOverride >= 0 ? kindOverride : KindOf(material.kind);
    // The draw's own texture goes before the material's. A mesh without uvs is drawn in its plain
    // colour even when there is one.
    const Texture* texture = draw.texture ? draw.texture : material.baseColorTexture.get();
    const bool textured = kind != kMaskKind && texture != nullptr && mesh.HasUvs();
    // The room's test only where the room can hide some of the mesh: it is most of the cost of
    // a fragment. Without a depth image the mesh's world box is not needed.
    const bool occlusion =
        kind != kMaskKind && meshView_ && meshView_->occlusion &&
        RoomMayHide(*meshView_, viewportWidth_, viewportHeight_, viewUniforms_.viewProjection,
                    TransformBounds(mesh.LocalBounds(), draw.world));
    ShaderProgram* chosen = UseMeshProgram(kind, textured, mesh.HasNormals(), occlusion);
    if (!chosen) return;
    ShaderProgram& program = *chosen;
    // An opaque mesh blends only for the room's soft edge: without the test and without a
    // picture (whose alpha would show) its output's alpha is exactly 1, and blending is skipped.
    if (meshView_ && meshView_->occlusion && kind != kMaskKind && !material.IsBlended()) {
        if (occlusion || textured)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
    }
    // A solid's faces turned away are hidden by its nearer ones: they are left out before they are
    // rasterised. A mirroring world matrix turns the corners' order round.
    if (mesh.Solid()) {
        glEnable(GL_CULL_FACE);
        glFrontFace(Determinant3(draw.world) < 0 ? kMirroredFront : kFront);
    } else {
        glDisable(GL_CULL_FACE);
    }
    program.Set("uModel", draw.world);
    if (kind != kMaskKind && kind != 1) program.Set("uNormalMatrix", NormalMatrix(draw.world));
    program.Set("uBaseColor", kindOverride >= 0 ? colorOverride : material.baseColor);
    // The range is the mesh's lowest and highest y in its own space, before draw.world is applied.
    if (kind == 2) {
        program.Set("uFillColor", material.fillColor);
        program.Set("uFillLevel", material.FillLevel());
        program.Set("uHeightRange", Vector2{mesh.LocalBounds().min.y, mesh.LocalBounds().max.y});
    }
    if (textured) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->Id());
    }
    mesh.Draw();
}

// Has to run before the first DrawMesh of a view. It works out the shared uniforms once, with the
// intensities already multiplied in: a light of colour 0.5 and intensity 2 is sent as 1. Marking
// every variant as not set makes each one take the new values on its next use, where it would
// otherwise keep the last view's camera and light.
void SceneRenderer::BeginMeshView(const SceneView& view, float aspect) {
    meshView_ = &view;
    ViewUniforms& v = viewUniforms_;
    v.viewProjection = view.camera.ViewProjection(aspect);
    v.cameraPosition = view.camera.position;
    v.lightDirection = view.light.direction.normalized();
    const float li = view.light.intensity;
    v.lightColor = Vector3{view.light.color.r * li, view.light.color.g * li, view.light.color.b * li};
    const float ai = view.ambientIntensity;
    v.ambient = Vector3{view.ambientColor.r * ai, view.ambientColor.g * ai, view.ambientColor.b * ai};
    for (auto& byKind : meshPrograms_)
        for (auto& byTexture : byKind)
            for (auto& byNormals : byTexture)
                for (MeshProgram& program : byNormals)
                    program.viewSet = false;
}

// Opaque meshes are drawn at once in the order given; blended ones are only noted in order_ and
// follow when all opaque depth is there, so that they are hidden by, and blend over, the right
// surfaces.
void SceneRenderer::DrawMeshes(const SceneView& view, std::span<const MeshDraw> draws, float aspect) {
    BeginMeshView(view, aspect);

    glEnable(GL_DEPTH_TEST);
    // Equal depth has to pass: a blended mesh is drawn twice, and its colour pass meets exactly
    // the depth that its first pass laid down.
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);  // on for solid meshes alone (DrawMesh): model files disagree on winding
    // Behind the room's soft edge even opaque meshes blend (their output is premultiplied).
    if (view.occlusion) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
    order_.clear();
    for (std::size_t i = 0; i < draws.size(); ++i) {
        if (draws[i].mesh == nullptr || draws[i].material == nullptr) continue;
        if (draws[i].material->IsBlended()) {
            order_.push_back(i);
        } else {
            DrawMesh(draws[i], -1, {});
        }
    }
    if (order_.empty()) return;
    const Matrix4x4 viewMatrix = view.camera.View();
    // Depth along the view of the centre of the mesh's world box, one value for the whole mesh.
    auto depthOf = [&](std::size_t i) {
        Vector3 center = TransformBounds(draws[i].mesh->LocalBounds(), draws[i].world).Center();
        return viewMatrix.MultiplyPoint(center).z;
    };
    // Farthest first: depths 2, 7 and 5 are drawn as 7, 5, 2. The stable sort keeps meshes of
    // equal depth in the order given, so they do not swap from frame to frame.
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return depthOf(a) > depthOf(b); });
    // Each blended mesh first lays down its own depth so that only its nearest surface is
    // blended: a see-through cabinet shows what is behind it, not its own back walls. The depth
    // is laid with the flat program (no shading, no room test: what the room hides at a pixel
    // hides whatever lies farther there as well, so the depth it leaves changes no colour).
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Both passes of one mesh are done before the next begins. Laying the depth of all of them
    // first would let a near mesh hide the farther ones that should show through it.
    for (std::size_t i : order_) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_TRUE);
        DrawMesh(draws[i], kMaskKind, {});
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_FALSE);
        DrawMesh(draws[i], -1, {});
    }
    // The depth mask also governs glClear, so it must not stay off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws a soft dark blob under each draw marked for it and under each box in view.contactShadows.
// It needs the depth of the meshes, so it runs after them. A strength of zero or less draws
// nothing, and one above 1 counts as 1.
void SceneRenderer::DrawShadows(const SceneView& view, std::span<const MeshDraw> draws, float aspect) {
    bool any = !view.contactShadows.empty() || std::any_of(draws.begin(), draws.end(), [](const MeshDraw& d) {
        return d.contactShadow && d.mesh;
    });
    if (!any || view.shadowStrength <= 0.0f) return;
    const Matrix4x4 viewProjection = view.camera.ViewProjection(aspect);
    // Two programs, with the room's test and without, each given this view's uniforms when
    // first used; a blob takes the test only where the room can hide some of it.
    ShaderProgram* programs[2] = {nullptr, nullptr};
    bool viewSet[2] = {false, false};
    const auto use = [&](bool occlusion) -> ShaderProgram* {
        const int i = occlusion ? 1 : 0;
        // A program that failed stays null and is asked for again with the next blob, which is
        // cheap, as Ready does not try a second build.
        if (!programs[i]) {
            programs[i] = Ready(shadowPrograms_[i], shaders::kShadowVertex, ShadowHead(occlusion),
                                shaders::kShadowFragment);
            if (!programs[i]) return nullptr;
        }
        programs[i]->Use();
        if (!viewSet[i]) {
            if (occlusion) SetOcclusionUniforms(*programs[i], view, viewportWidth_, viewportHeight_);
            programs[i]->Set("uViewProjection", viewProjection);
            programs[i]->Set("uStrength", std::min(view.shadowStrength, 1.0f));
            viewSet[i] = true;
        }
        return programs[i];
    };
    // Meshes in front hide a blob, but blobs write no depth, so where they overlap they darken
    // together instead of cutting each other off.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the blob towards the viewer in depth. Together with the 0.002 lift
    // below, this keeps it from flickering against the surface it lies on.
    glPolygonOffset(-1.0f, -4.0f);
    glBindVertexArray(quadVertexArray_.Id());
    auto blob = [&](const RenderBounds& world) {
        float sizeX = world.max.x - world.min.x, sizeZ = world.max.z - world.min.z;
        // The width of the soft edge: 0.15 of the longer side, held between 0.02 and 0.4. A box 2
        // by 1 gets 0.3, so its core half size (1, 0.5) grows to a half size of (1.3, 0.8); a box
        // 4 long would get 0.6 and is held at 0.4.
        float softness = std::clamp(0.15f * std::max(sizeX, sizeZ), 0.02f, 0.4f);
        Vector2 core{sizeX / 2, sizeZ / 2};
        Vector3 center = world.Center();
        // The blob lies at the bottom of the object's own box, so something standing on a table
        // has its shadow on the table and not on the floor.
        const Vector3 blobCenter{center.x, world.min.y + 0.002f, center.z};
        const Vector2 half{core.x + softness, core.y + softness};
        // The flat box that the blob covers, soft edge included, for asking whether the room can
        // hide some of it.
        const RenderBounds reach{{blobCenter.x - half.x, blobCenter.y, blobCenter.z - half.y},
                                 {blobCenter.x + half.x, blobCenter.y, blobCenter.z + half.y}};
        ShaderProgram* shadow =
            use(RoomMayHide(view, viewportWidth_, viewportHeight_, viewProjection, reach));
        if (!shadow) return;
        shadow->Set("uCenter", blobCenter);
        shadow->Set("uCoreHalfSize", core);
        shadow->Set("uHalfSize", half);
        shadow->Set("uSoftness", softness);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    };
    for (const MeshDraw& draw : draws) {
        if (draw.contactShadow && draw.mesh != nullptr)
            blob(TransformBounds(draw.mesh->LocalBounds(), draw.world));
    }
    for (const RenderBounds& world : view.contactShadows)
        blob(world);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// The pixels each outlined mesh can cover: the box around its bounds' projected corners, one pixel
// wider for rasterisation. One rectangle around them all when that is less to cover than the
// rectangles one by one, and the whole target when a box reaches behind the camera.
std::vector<SceneRenderer::PixelRect> SceneRenderer::OutlinedScreenRects(const SceneView& view,
                                                                         std::span<const MeshDraw> draws,
                                                                         int width, int height) {
    const PixelRect whole{0, 0, width, height};
    const Matrix4x4 viewProjection =
        view.camera.ViewProjection(static_cast<float>(width) / static_cast<float>(height));
    // Maps -1..1 to 0..size: 0.5 on a target 1000 wide is pixel 750.
    const auto toPixel = [](float ndc, int size) { return (ndc * 0.5f + 0.5f) * static_cast<float>(size); };
    // Clamps while still a float: a corner close to the camera's plane can project so far out that
    // converting it to int would be undefined.
    const auto clampTo = [](float v, int size) {
        return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(size) + 1.0f));
    };
    std::vector<PixelRect> rects;
    // Starts inside out, so that the first rectangle replaces every side.
    PixelRect all{width, height, 0, 0};
    long long area = 0;
    for (const MeshDraw& draw : draws) {
        if (!draw.outline || draw.outline->a <= 0.0f || !draw.mesh || !draw.material) continue;
        const Matrix4x4 clipFromLocal = viewProjection * draw.world;
        const RenderBounds& b = draw.mesh->LocalBounds();
        // Also inside out, within the screen's range. A box wholly off to the right, at 2 to 3,
        // thus gives 1 to 3, which on a width of 1000 ends as the thin strip from 999 to 1001.
        float minX = 1, minY = 1, maxX = -1, maxY = -1;
        for (int i = 0; i < 8; ++i) {
            const Vector4 c =
                clipFromLocal * Vector4{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                                        (i & 4) ? b.max.z : b.min.z, 1.0f};
            // At or behind the camera's plane the division by w would flip or blow up the
            // position, so no box can be trusted. Written as a negation so that a NaN takes this
            // way out too.
            if (!(c.w > 1e-6f)) return {whole};
            minX = std::min(minX, c.x / c.w), maxX = std::max(maxX, c.x / c.w);
            minY = std::min(minY, c.y / c.w), maxY = std::max(maxY, c.y / c.w);
        }
        // Rounded outwards, then one pixel more: -0.5 to 0.5 on a width of 1000 is 250 to 750 and
        // becomes 249 to 751.
        const PixelRect r{clampTo(std::floor(toPixel(minX, width)) - 1, width),
                          clampTo(std::floor(toPixel(minY, height)) - 1, height),
                          clampTo(std::ceil(toPixel(maxX, width)) + 1, width),
                          clampTo(std::ceil(toPixel(maxY, height)) + 1, height)};
        rects.push_back(r);
        area += static_cast<long long>(r.x1 - r.x0) * (r.y1 - r.y0);
        all = {std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1),
               std::max(all.y1, r.y1)};
    }
    // Two 100 x 100 boxes in the same place sum to 20000 against 10000 for the box around them, so
    // one is returned. With a gap of 300 between them side by side, the box around them is 500 x
    // 100 = 50000, and they stay apart.
    if (rects.size() > 1 && area >= static_cast<long long>(all.x1 - all.x0) * (all.y1 - all.y0)) return {all};
    return rects;
}

// Draws flat silhouettes into the mask, widens them sideways into growTarget_ and then up and down
// into grownTarget_, and blends the outline made from both masks over the view. DrawMesh relies
// here on the view uniforms that DrawMeshes set.
void SceneRenderer::DrawOutlines(const SceneView& view, std::span<const MeshDraw> draws, GLuint framebuffer,
                                 int width, int height) {
    bool any = std::any_of(draws.begin(), draws.end(), [](const MeshDraw& d) {
        return d.outline && d.outline->a > 0.0f && d.mesh && d.material;
    });
    if (!any) return;
    ShaderProgram* dilateProgram =
        Ready(dilateProgram_, shaders::kFullScreenVertex, {}, shaders::kDilateFragment);
    ShaderProgram* outlineProgram =
        Ready(outlineProgram_, shaders::kFullScreenVertex, {}, shaders::kOutlineFragment);
    if (!dilateProgram || !outlineProgram) return;
    ShaderProgram &dilate = *dilateProgram, &outline = *outlineProgram;
    if (!maskTarget_.Ensure(width, height) || !growTarget_.Ensure(width, height) ||
        !grownTarget_.Ensure(width, height)) {
        return;
    }
    // A width of 4 is 4 pixels at a height of 1280 and 2 at 640; at 100 it would round to 0 and is
    // kept at 1, so an outline does not vanish on small targets.
    const int radius =
        std::max(1, static_cast<int>(std::lround(view.outlineWidth * height / kReferenceHeight)));
    // Each pass covers only what it can change: the silhouettes' screen rectangles, grown by what
    // the passes after them read. The mask is cleared within two radii of each, the horizontal
    // pass is right within one radius across and two up and down, the vertical pass within one
    // radius, and the blend covers the box around those (the grown mask is cleared there first).
    // Nothing outside is ever read, so the image is what full-screen passes give.
    const std::vector<PixelRect> rects = OutlinedScreenRects(view, draws, width, height);
    const auto scissor = [&](const PixelRect& silhouette, int growX, int growY) {
        const PixelRect r = silhouette.Grown(growX, growY, width, height);
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    };
    PixelRect blended{width, height, 0, 0};
    for (const PixelRect& r : rects) {
        const PixelRect g = r.Grown(radius, radius, width, height);
        blended = {std::min(blended.x0, g.x0), std::min(blended.y0, g.y0), std::max(blended.x1, g.x1),
                   std::max(blended.y1, g.y1)};
    }
    glEnable(GL_SCISSOR_TEST);
    // The silhouettes in their outline colours, ignoring depth so that a highlight stays visible
    // behind other furniture.
    maskTarget_.Bind();
    glClearColor(0, 0, 0, 0);
    for (const PixelRect& r : rects) {
        scissor(r, 2 * radius, 2 * radius);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The meshes are drawn without a scissor, as the rectangles already hold all the pixels they
    // can cover. With depth test and blending off, the later draw's colour stands where two
    // silhouettes overlap.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    for (const MeshDraw& draw : draws) {
        if (draw.outline && draw.outline->a > 0.0f && draw.mesh && draw.material) {
            DrawMesh(draw, kMaskKind, *draw.outline);
        }
    }
    // The last silhouette may have left culling on with either winding, which could drop the
    // full-screen triangles below.
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    dilate.Use();
    dilate.Set("uSource", 0);
    dilate.Set("uRadius", radius);
    glActiveTexture(GL_TEXTURE0);
    growTarget_.Bind();
    glBindTexture(GL_TEXTURE_2D, maskTarget_.ColorTexture());
    // One whole pixel per step, unlike the blur's uStep, which is a fraction of the texture.
    dilate.Set("uStep", Vector2{1, 0});
    for (const PixelRect& r : rects) {
        scissor(r, radius, 2 * radius);
        FullScreen(dilate);
    }
    // The clear colour is still the transparent black set for the mask. The outline pass reads the
    // whole blended box, including gaps between rectangles that the vertical pass does not write.
    grownTarget_.Bind();
    scissor(blended, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, growTarget_.ColorTexture());
    dilate.Set("uStep", Vector2{0, 1});
    for (const PixelRect& r : rects) {
        scissor(r, radius, radius);
        FullScreen(dilate);
    }

    // Back to the target of the view. When the view is blurred this is the scene target, so the
    // outlines are blurred along with the rest.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    scissor(blended, 0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    outline.Use();
    outline.Set("uMask", 0);
    outline.Set("uGrown", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, grownTarget_.ColorTexture());
    // Unit 0 is made active last, as the other passes bind their textures there.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, maskTarget_.ColorTexture());
    FullScreen(outline);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

// Reads the scene target and replaces the framebuffer's image, in a horizontal and a vertical
// pass. Draw calls it last, and only after the scene target was made ready for this size.
void SceneRenderer::Blur(const SceneView& view, GLuint framebuffer, int width, int height) {
    const float spread = std::min(view.blurSpread, 1.0f);
    // Spread 0.5 at a height of 1280 gives 9 pixels, as does spread 1 at 640. The lower bound
    // keeps sigma above zero for tiny spreads.
    float sigma = std::max(spread * kMaxBlurSigma * static_cast<float>(height) / kReferenceHeight, 0.05f);
    // Wide blurs run at half size (a quarter of the pixels); the upscale's filtering is lost in
    // the blur. Narrow ones stay at full size so that a fading blur does not jump.
    const bool half = sigma >= 2.0f && width >= 2 && height >= 2;
    const int w = half ? width / 2 : width, h = half ? height / 2 : height;
    // A pixel at half size covers two of the full ones, so the same blur needs half the sigma.
    if (half) sigma /= 2;
    ShaderProgram* blurProgram = Ready(blurProgram_, shaders::kFullScreenVertex, {}, shaders::kBlurFragment);
    if (!blurProgram) return;
    ShaderProgram& blur = *blurProgram;
    if (!blurTarget_.Ensure(w, h) || (half && !blurHalfTarget_.Ensure(w, h))) return;
    int reach = static_cast<int>(std::ceil(3.0f * sigma));
    // Past the tap budget the taps spread out; linear filtering fills between them.
    float tapSpacing = 1.0f;
    // At a height of 1280 and spread 1, sigma is 18, halved to 9, and the reach is 27. That is
    // over 24, so the spacing becomes 27 / 24 = 1.125 and the shader gets radius 24.
    if (reach > kMaxBlurTaps) {
        tapSpacing = static_cast<float>(reach) / static_cast<float>(kMaxBlurTaps);
        reach = kMaxBlurTaps;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    GLuint source = sceneTarget_.ColorTexture();
    if (half) {
        blurHalfTarget_.Bind();
        blitProgram_.Use();
        blitProgram_.Set("uSource", 0);
        glBindTexture(GL_TEXTURE_2D, source);
        FullScreen(blitProgram_);
        source = blurHalfTarget_.ColorTexture();
    }
    blur.Use();
    blur.Set("uSource", 0);
    blur.Set("uRadius", reach);
    // Sigma is counted in taps, not pixels: in the example above 9 / 1.125 = 8.
    blur.Set("uSigma", sigma / tapSpacing);
    blurTarget_.Bind();
    glBindTexture(GL_TEXTURE_2D, source);
    blur.Set("uStep", Vector2{tapSpacing / static_cast<float>(w), 0});
    FullScreen(blur);
    // At half size the vertical pass goes back into blurHalfTarget_. The horizontal pass has
    // finished reading it, so no texture is read and written at once.
    if (half) {
        blurHalfTarget_.Bind();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
    }
    glBindTexture(GL_TEXTURE_2D, blurTarget_.ColorTexture());
    blur.Set("uStep", Vector2{0, tapSpacing / static_cast<float>(h)});
    FullScreen(blur);
    // Scales the half-size result up to the framebuffer. Blending is off, so it replaces what was
    // there.
    if (half) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        blitProgram_.Use();
        glBindTexture(GL_TEXTURE_2D, blurHalfTarget_.ColorTexture());
        FullScreen(blitProgram_);
    }
}

}  // namespace platform
