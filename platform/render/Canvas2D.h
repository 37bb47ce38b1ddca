#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/GlObject.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/TextLayout.h"
#include "platform/render/Texture.h"

namespace platform {

struct RectStyle {
    Color fill{1, 1, 1, 1};
    Color border{0, 0, 0, 0};
    float borderWidth = 0;  // inside the rectangle
    float radius = 0;
};

struct ShadowStyle {
    Vector2 offset{0, 4};  // canvas units, y down
    float blur = 16;
    Color color{0, 0, 0, 0.08f};
};

// The interface layer: draws in the logical canvas (720 x 1280 unless changed; origin top-left,
// y down), scaled uniformly to fit the framebuffer and centred. Draws land in call order; they
// are batched until a picture, a clip or the frame changes. Opacity and clip stacks let a widget
// tree fade and clip whole subtrees.
class Canvas2D {
public:
    bool Init(bool es, std::shared_ptr<Font> font, std::string& error);
    void Begin(GLuint framebuffer, int pixelWidth, int pixelHeight);
    void Flush();

    void SetCanvasSize(float width, float height);
    float CanvasWidth() const { return canvasWidth_; }
    float CanvasHeight() const { return canvasHeight_; }
    float Scale() const { return scale_; }  // pixels per canvas unit
    // Framebuffer pixels with y up (the engine's screen positions) to canvas units and back.
    Vector2 ScreenToCanvas(Vector2 screen) const;
    Vector2 CanvasToScreen(Vector2 canvas) const;

    void FillRect(const RectF& rect, const RectStyle& style);
    void DrawShadow(const RectF& rect, float radius, const ShadowStyle& shadow);
    void DrawCard(const RectF& rect, const RectStyle& style, const ShadowStyle& shadow);
    // `uv` picks part of the picture (0..1, v = 0 at its top); `radius` rounds its corners.
    void DrawPicture(const Texture& picture, const RectF& rect, const RectF& uv = {0, 0, 1, 1},
                     Color tint = {1, 1, 1, 1}, float radius = 0);
    TextLayoutResult DrawText(std::string_view text, const RectF& box, const TextStyle& style,
                              std::span<const TextColorSpan> spans = {});
    // Text with "<color=…>" tags.
    TextLayoutResult DrawRichText(std::string_view markup, const RectF& box, const TextStyle& style);

    void PushClip(const RectF& rect);  // intersected with the clip around it
    void PopClip();
    void PushOpacity(float opacity);  // multiplied with the opacity around it
    void PopOpacity();

    Font& GetFont() { return *font_; }
    GlyphAtlas& Atlas() { return *atlas_; }

private:
    struct Vertex {
        float x, y, u, v, localX, localY, halfWidth, halfHeight;
        float radius, border, softness, kind;
        float fill[4];
        float line[4];
    };
    void Quad(const RectF& rect, const RectF& uv, Vector2 halfSize, Vector2 localCenter, float radius,
              float border, float softness, float kind, Color fill, Color line);
    void UsePicture(GLuint texture);
    void ApplyClip();
    void UploadAtlas();
    Color Faded(Color c) const { return WithAlpha(c, c.a * opacity_.back()); }

    ShaderProgram program_;
    GlVertexArray vertexArray_;
    GlBuffer vertexBuffer_;
    GlBuffer indexBuffer_;
    GlTexture atlasTexture_;
    std::uint64_t atlasGeneration_ = 0;
    int atlasTextureSize_ = 0;
    std::shared_ptr<Font> font_;
    std::unique_ptr<GlyphAtlas> atlas_;
    std::vector<Vertex> vertices_;
    GLuint picture_ = 0;
    bool batchHasPicture_ = false;
    std::vector<RectF> clips_;
    std::vector<float> opacity_{1.0f};
    GLuint framebuffer_ = 0;
    int pixelWidth_ = 1, pixelHeight_ = 1;
    float canvasWidth_ = 720, canvasHeight_ = 1280;
    float scale_ = 1, offsetX_ = 0, offsetY_ = 0;
};

}  // namespace platform
