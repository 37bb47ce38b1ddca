/*
 * Replays the interface's draw list on the renderer's canvas in list order, so later commands land
 * on top. Draw gives each command its own opacity and, if asked, its own clip, and gets the
 * textures of pictures from TextureFor, which keeps them between calls while the pictures live.
 */
#include "platform/host/WidgetRenderer.h"

#include <string>

// The interface reaches the renderer only as its draw list: the renderer never walks the scene.
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/widgets/WidgetDrawList.h"

namespace platform {

namespace {

Color ToColor(const float (&c)[4]) {
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

WidgetRenderer::WidgetRenderer() = default;
WidgetRenderer::~WidgetRenderer() = default;

// Textures are cached by the picture's address, beside a reference that does not keep the picture
// alive. The picture must not be null. The cache owns the result, which lasts until a later call
// finds the picture gone.
Texture* WidgetRenderer::TextureFor(const std::shared_ptr<const Picture>& picture) {
    // Forget pictures the interface let go of, so that their addresses can be reused safely.
    std::erase_if(textures_, [](const auto& entry) { return entry.second.picture.expired(); });
    auto it = textures_.find(picture.get());
    if (it != textures_.end()) return it->second.texture.get();
    std::string error;
    auto texture = Texture::Create(*picture, error);
    Texture* raw = texture.get();
    // A null texture is stored too, so a picture that gave none is not tried again while it lives.
    textures_[picture.get()] = {picture, std::move(texture)};
    return raw;
}

void WidgetRenderer::Draw(Renderer& renderer, const WidgetDrawList& list) {
    Canvas2D& canvas = renderer.Canvas();
    for (const WidgetDrawCommand& cmd : list.commands) {
        if (cmd.clipped) canvas.PushClip({cmd.clipX, cmd.clipY, cmd.clipWidth, cmd.clipHeight});
        canvas.PushOpacity(cmd.alpha);
        RectF rect{cmd.x, cmd.y, cmd.width, cmd.height};
        if (cmd.kind == WidgetDrawCommand::Kind::Text) {
            TextStyle style;
            style.size = cmd.fontSize;
            style.color = ToColor(cmd.color);
            // The casts carry bare numbers over, so the alignment enums on both sides must keep
            // matching values.
            style.horizontal = static_cast<HorizontalAlign>(cmd.horizontal);
            style.vertical = static_cast<VerticalAlign>(cmd.vertical);
            style.wrap = cmd.wrap;
            style.ellipsis = cmd.ellipsis;
            style.lineSpacing = cmd.lineSpacing;
            style.maxLines = cmd.maxLines;
            std::vector<TextColorSpan> spans;
            for (const auto& s : cmd.spans)
                spans.push_back({s.begin, s.end, ToColor(s.color)});
            canvas.DrawText(cmd.text, rect, style, spans);
        } else {
            // The shadow comes first so that the box or picture covers it.
            if (cmd.shadow) {
                ShadowStyle shadow;
                shadow.offset = {cmd.shadowOffsetX, cmd.shadowOffsetY};
                shadow.blur = cmd.shadowBlur;
                shadow.color = ToColor(cmd.shadowColor);
                canvas.DrawShadow(rect, cmd.radius, shadow);
            }
            Texture* texture =
                cmd.kind == WidgetDrawCommand::Kind::Picture ? TextureFor(cmd.picture) : nullptr;
            if (texture) {
                canvas.DrawPicture(*texture, rect, {0, 0, 1, 1}, ToColor(cmd.color), cmd.radius);
                // The fill is transparent, so only the border is laid over the picture.
                if (cmd.borderWidth > 0)
                    canvas.FillRect(rect,
                                    {{0, 0, 0, 0}, ToColor(cmd.borderColor), cmd.borderWidth, cmd.radius});
            } else {
                // A Picture command whose texture is null also ends here and shows as a plain box
                // in its colour.
                canvas.FillRect(rect,
                                {ToColor(cmd.color), ToColor(cmd.borderColor), cmd.borderWidth, cmd.radius});
            }
        }
        // Pops run against the order of the pushes: opacity went on last and comes off first.
        canvas.PopOpacity();
        if (cmd.clipped) canvas.PopClip();
    }
}

}  // namespace platform
