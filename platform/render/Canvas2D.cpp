/*
 * Draws rectangles, shadows, pictures and text as quads collected in one batch. Init must succeed
 * first, as it makes the program, glyph atlas and buffers the rest uses. Begin then chooses the
 * target and fits the canvas into it, and the drawing calls append vertices through Quad in canvas
 * units, y down. OpenGL draws them only in Flush, which also runs by itself when the batch is full
 * or the clip changes. Flush once more after the last drawing call, because the next Begin drops
 * whatever is still waiting.
 */
#include "platform/render/Canvas2D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/render/Shaders.h"
#include "platform/widgets/RichTextParser.h"

namespace platform {

namespace {

// Init builds indices for exactly this many quads, so a batch must not outgrow it; Quad flushes at
// the limit.
constexpr std::size_t kMaxQuads = 8192;
// Floats, because the kind travels to the shader inside a vertex attribute.
constexpr float kRect = 0, kShadow = 1, kPicture = 2, kGlyph = 3;

}  // namespace

// Needs a current OpenGL context. On failure it returns false with the reason in error, before any
// of the buffers or the atlas are made.
bool Canvas2D::Init(bool es, std::shared_ptr<Font> font, std::string& error) {
    if (!font) {
        error = "the canvas needs a font";
        return false;
    }
    if (!program_.Build(shaders::kCanvasVertex, shaders::kCanvasFragment, es, error)) {
        error = "canvas shaders: " + error;
        return false;
    }
    font_ = std::move(font);
    atlas_ = std::make_unique<GlyphAtlas>(*font_);
    vertexArray_ = GlVertexArray(GenVertexArray());
    vertexBuffer_ = GlBuffer(GenBuffer());
    indexBuffer_ = GlBuffer(GenBuffer());
    atlasTexture_ = GlTexture(GenTexture());

    std::vector<std::uint32_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (std::uint32_t q = 0; q < kMaxQuads; ++q) {
        // Two triangles share each quad's four corners: quad 1 gets 4, 5, 6 and 4, 6, 7. The
        // pattern relies on the corner order in Quad, which runs around the edge.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(q * 4 + i);
    }
    // The vertex array must be bound first: it records the index buffer and, with each attribute,
    // the vertex buffer bound at that moment. Flush relies on this when it binds only the vertex
    // array for its attributes and indices.
    glBindVertexArray(vertexArray_.Id());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_.Id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.Id());
    const GLsizei stride = sizeof(Vertex);
    auto attribute = [&](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attribute(0, 2, offsetof(Vertex, x));
    attribute(1, 2, offsetof(Vertex, u));
    attribute(2, 2, offsetof(Vertex, localX));
    attribute(3, 2, offsetof(Vertex, halfWidth));
    // Reads four floats in a row from radius on: radius, border, softness and kind. The order of
    // the members in Vertex therefore matters.
    attribute(4, 4, offsetof(Vertex, radius));
    attribute(5, 4, offsetof(Vertex, fill));
    attribute(6, 4, offsetof(Vertex, line));
    glBindVertexArray(0);
    return true;
}

// Sizes that are not positive are ignored. Waiting quads are drawn first, since they were laid out
// for the old size; Begin then works out the new fit and also drops all pushed clips and
// opacities.
void Canvas2D::SetCanvasSize(float width, float height) {
    if (width > 0 && height > 0) {
        Flush();
        canvasWidth_ = width;
        canvasHeight_ = height;
        Begin(framebuffer_, pixelWidth_, pixelHeight_);
    }
}

void Canvas2D::Begin(GLuint framebuffer, int pixelWidth, int pixelHeight) {
    framebuffer_ = framebuffer;
    pixelWidth_ = std::max(pixelWidth, 1);
    pixelHeight_ = std::max(pixelHeight, 1);
    // The smaller ratio lets the whole canvas fit, and the rest becomes equal margins. A 1000 x
    // 500 canvas on 1920 x 1080 pixels gets scale min(1.92, 2.16) = 1.92, offsetX_ 0 and offsetY_
    // (1080 - 960) / 2 = 60.
    scale_ = std::min(static_cast<float>(pixelWidth_) / canvasWidth_,
                      static_cast<float>(pixelHeight_) / canvasHeight_);
    // Whole-pixel margins keep pixel-snapped glyphs on the pixel grid.
    offsetX_ = std::floor((static_cast<float>(pixelWidth_) - canvasWidth_ * scale_) / 2);
    offsetY_ = std::floor((static_cast<float>(pixelHeight_) - canvasHeight_ * scale_) / 2);
    vertices_.clear();
    clips_.clear();
    opacity_.assign(1, 1.0f);
    picture_ = 0;
    batchHasPicture_ = false;
}

// Screen y counts up from the bottom and canvas y down from the top, hence the flip. With scale
// 1.92 and offsetY_ 60 on 1080 pixels, screen y 1020 is 60 from the top and gives canvas y 0.
// Points in the margins land outside the canvas.
Vector2 Canvas2D::ScreenToCanvas(Vector2 screen) const {
    float fromTop = static_cast<float>(pixelHeight_) - screen.y;
    return {(screen.x - offsetX_) / scale_, (fromTop - offsetY_) / scale_};
}

Vector2 Canvas2D::CanvasToScreen(Vector2 canvas) const {
    return {canvas.x * scale_ + offsetX_, static_cast<float>(pixelHeight_) - (canvas.y * scale_ + offsetY_)};
}

void Canvas2D::Quad(const RectF& rect, const RectF& uv, Vector2 halfSize, Vector2 localCenter, float radius,
                    float border, float softness, float kind, Color fill, Color line) {
    if (vertices_.size() / 4 >= kMaxQuads) Flush();
    // Corners run top-left, bottom-left, bottom-right, top-right, and the texture coordinates
    // follow the same order. Each corner also carries its position relative to localCenter, so a
    // quad may be larger than the shape drawn in it.
    const float xs[4] = {rect.x, rect.x, rect.Right(), rect.Right()};
    const float ys[4] = {rect.y, rect.Bottom(), rect.Bottom(), rect.y};
    const float us[4] = {uv.x, uv.x, uv.Right(), uv.Right()};
    const float vs[4] = {uv.y, uv.Bottom(), uv.Bottom(), uv.y};
    for (int i = 0; i < 4; ++i) {
        Vertex v{xs[i],
                 ys[i],
                 us[i],
                 vs[i],
                 xs[i] - localCenter.x,
                 ys[i] - localCenter.y,
                 halfSize.x,
                 halfSize.y,
                 radius,
                 border,
                 softness,
                 kind,
                 {fill.r, fill.g, fill.b, fill.a},
                 {line.r, line.g, line.b, line.a}};
        vertices_.push_back(v);
    }
}

void Canvas2D::FillRect(const RectF& rect, const RectStyle& style) {
    if (rect.width <= 0 || rect.height <= 0) return;
    // Half a pixel of margin so the edge's antialiasing is not cut by the quad.
    const float pad = 1.0f / scale_;
    // At scale 2, pad is 0.5 canvas units, which is one screen pixel. The half size and centre
    // passed on still describe the unpadded rect, so the shape itself does not grow.
    RectF quad{rect.x - pad, rect.y - pad, rect.width + 2 * pad, rect.height + 2 * pad};
    Vector2 center{rect.x + rect.width / 2, rect.y + rect.height / 2};
    Quad(quad, {}, {rect.width / 2, rect.height / 2}, center, style.radius, style.borderWidth, 0, kRect,
         Faded(style.fill), Faded(style.border));
}

void Canvas2D::DrawShadow(const RectF& rect, float radius, const ShadowStyle& shadow) {
    if (rect.width <= 0 || rect.height <= 0 || shadow.color.a <= 0) return;
    // Softness over the whole blur distance on both sides of the edge, close to a Gaussian of
    // half that spread.
    const float soft = std::max(shadow.blur, 0.0f);
    RectF moved{rect.x + shadow.offset.x, rect.y + shadow.offset.y, rect.width, rect.height};
    // The quad must reach past the blur on every side: a 100 wide shadow with blur 8 gets 100 + 2
    // * 8 + 2 = 118.
    RectF quad{moved.x - soft - 1, moved.y - soft - 1, moved.width + 2 * soft + 2,
               moved.height + 2 * soft + 2};
    Vector2 center{moved.x + moved.width / 2, moved.y + moved.height / 2};
    Quad(quad, {}, {moved.width / 2, moved.height / 2}, center, radius, 0, soft, kShadow, Faded(shadow.color),
         {});
}

void Canvas2D::DrawCard(const RectF& rect, const RectStyle& style, const ShadowStyle& shadow) {
    // The shadow goes first because later quads blend over earlier ones.
    DrawShadow(rect, style.radius, shadow);
    FillRect(rect, style);
}

void Canvas2D::UsePicture(GLuint texture) {
    // Only pictures need their own texture; earlier quads may still be waiting for the old one.
    if (picture_ != texture && batchHasPicture_) Flush();
    picture_ = texture;
    batchHasPicture_ = true;
}

void Canvas2D::DrawPicture(const Texture& picture, const RectF& rect, const RectF& uv, Color tint,
                           float radius) {
    if (rect.width <= 0 || rect.height <= 0) return;
    UsePicture(picture.Id());
    Vector2 center{rect.x + rect.width / 2, rect.y + rect.height / 2};
    Quad(rect, uv, {rect.width / 2, rect.height / 2}, center, radius, 0, 0, kPicture, Faded(tint), {});
}

TextLayoutResult Canvas2D::DrawText(std::string_view text, const RectF& box, const TextStyle& style,
                                    std::span<const TextColorSpan> spans) {
    // The layout is told scale_ and returns the pixel size to rasterise at, so glyph bitmaps are
    // made for screen pixels rather than enlarged from canvas units.
    TextLayoutResult layout = TextLayout::Layout(*font_, text, box.width, box.height, style, spans, scale_);
    for (const PlacedGlyph& placed : layout.glyphs) {
        const AtlasGlyph* glyph = atlas_->Get(placed.face, placed.glyph, layout.pixelSize);
        // Glyphs without a bitmap, such as spaces, add no quad; their advance is already part of
        // the placed positions.
        if (glyph == nullptr || glyph->width == 0 || glyph->height == 0) continue;
        // Pen on whole pixels, so each glyph lands exactly as FreeType drew it.
        float penX = std::round((box.x + placed.x) * scale_ + offsetX_);
        float baseline = std::round((box.y + placed.y) * scale_ + offsetY_);
        float left = penX + static_cast<float>(glyph->left);
        float top = baseline - static_cast<float>(glyph->top);
        // Back from pixels to canvas units, undoing what the shader's transform will apply. At
        // scale 1.92 with no offset, a pen at 10 becomes pixel 19.2, rounds to 19, and with
        // glyph->left = 1 the quad starts at 20 / 1.92 = 10.417.
        RectF quad{(left - offsetX_) / scale_, (top - offsetY_) / scale_,
                   static_cast<float>(glyph->width) / scale_, static_cast<float>(glyph->height) / scale_};
        // In atlas pixels, not divided by the atlas size.
        RectF uv{static_cast<float>(glyph->x), static_cast<float>(glyph->y), static_cast<float>(glyph->width),
                 static_cast<float>(glyph->height)};
        Quad(quad, uv, {}, {}, 0, 0, 0, kGlyph, Faded(placed.color), {});
    }
    return layout;
}

TextLayoutResult Canvas2D::DrawRichText(std::string_view markup, const RectF& box, const TextStyle& style) {
    ParsedRichText rich = RichTextParser::Parse(markup);
    // The spans belong to the parsed text, so they must go with rich.text and not with the markup.
    return DrawText(rich.text, box, style, rich.spans);
}

void Canvas2D::PushClip(const RectF& rect) {
    // Waiting quads belong to the previous clip, and Flush applies only the top one, so they are
    // drawn before it changes. The new clip is cut to its parent, so nested content cannot draw
    // outside the outer clip.
    Flush();
    clips_.push_back(clips_.empty() ? rect : clips_.back().Intersect(rect));
}

void Canvas2D::PopClip() {
    if (clips_.empty()) return;
    Flush();
    clips_.pop_back();
}

void Canvas2D::PushOpacity(float opacity) {
    // Each entry holds the whole product, so 0.5 pushed inside 0.5 gives 0.25. No flush is needed,
    // since colours are stored in the vertices as quads are added.
    opacity_.push_back(opacity_.back() * std::clamp(opacity, 0.0f, 1.0f));
}

void Canvas2D::PopOpacity() {
    // The base entry from Begin stays, because PushOpacity reads the last one.
    if (opacity_.size() > 1) opacity_.pop_back();
}

void Canvas2D::ApplyClip() {
    if (clips_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const RectF& clip = clips_.back();
    // Edges round outwards so partly covered pixels are kept: 10.4 to 20.2 becomes 10 to 21.
    int left = static_cast<int>(std::floor(clip.x * scale_ + offsetX_));
    int right = static_cast<int>(std::ceil(clip.Right() * scale_ + offsetX_));
    int top = static_cast<int>(std::floor(clip.y * scale_ + offsetY_));
    int bottom = static_cast<int>(std::ceil(clip.Bottom() * scale_ + offsetY_));
    glEnable(GL_SCISSOR_TEST);
    // OpenGL counts scissor rows from the bottom, so the lower edge is flipped. Negative sizes are
    // an error there, so an empty clip becomes zero.
    glScissor(left, pixelHeight_ - bottom, std::max(right - left, 0), std::max(bottom - top, 0));
}

void Canvas2D::UploadAtlas() {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_.Id());
    // Rows are one byte a pixel without padding; the default alignment of 4 would misread sizes
    // that are not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int size = atlas_->Size();
    if (atlasGeneration_ != atlas_->Generation() || atlasTextureSize_ != size) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas_->Pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        atlasGeneration_ = atlas_->Generation();
        atlasTextureSize_ = size;
        int ignoredBegin = 0, ignoredEnd = 0;
        // The full upload already covered these rows, so the dirty range is taken and dropped to
        // keep the next call from sending them again.
        atlas_->TakeDirtyRows(ignoredBegin, ignoredEnd);
        return;
    }
    int begin = 0, end = 0;
    if (atlas_->TakeDirtyRows(begin, end)) {
        // Sends whole rows, with end exclusive. For rows 10 to 14 of a 512 wide atlas the data
        // starts at byte 5120 and spans 4 rows.
        glTexSubImage2D(
            GL_TEXTURE_2D, 0, 0, begin, size, end - begin, GL_RED, GL_UNSIGNED_BYTE,
            atlas_->Pixels().data() + static_cast<std::size_t>(begin) * static_cast<std::size_t>(size));
    }
}

void Canvas2D::Flush() {
    // With nothing waiting, no OpenGL state is touched.
    if (vertices_.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, pixelWidth_, pixelHeight_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Expects colours already multiplied by their alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ApplyClip();
    // Must come before the draw, as DrawText may have added glyphs since the last upload. It
    // leaves texture unit 1 active, so unit 0 is selected again for the picture.
    UploadAtlas();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture_);
    program_.Use();
    program_.Set("uPicture", 0);
    program_.Set("uAtlas", 1);
    program_.Set("uUnitsPerPixel", 1.0f / scale_);
    const float w = static_cast<float>(pixelWidth_), h = static_cast<float>(pixelHeight_);
    // Scale in the first two values, shift in the last two, with y flipped. In the 1920 x 1080
    // example above, canvas y 0 maps to 1 - 120 / 1080 = 0.889 and y 500 to -0.889, leaving equal
    // margins.
    program_.Set("uCanvasToClip",
                 Vector4{2 * scale_ / w, -2 * scale_ / h, 2 * offsetX_ / w - 1, 1 - 2 * offsetY_ / h});
    glBindVertexArray(vertexArray_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.Id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    // Scissor and blending are switched off again, but depth test and culling stay off and the
    // framebuffer, viewport and program stay set. Later drawing must set what it needs.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    vertices_.clear();
    batchHasPicture_ = false;
}

}  // namespace platform
