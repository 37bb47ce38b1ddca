/*
 * Turns the visible widgets into a flat list of draw commands for one frame. Build refreshes the
 * tints, takes the canvas size from the first root canvas, then walks the tree and appends a
 * command for each graphic that has something to show. An image, a text and any other graphic each
 * fill the command in their own way, the last as a plain rectangle. Widget rectangles have y
 * running up, so positions are flipped on the way out.
 */
#include "platform/widgets/WidgetDrawList.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/WidgetTree.h"

namespace platform {

namespace {

void Put(float (&out)[4], Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

int Horizontal(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return 1;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return 2;
        // The three left anchors end here, as the upper ones do in Vertical.
        default:
            return 0;
    }
}

int Vertical(TextAnchor a) {
    switch (a) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            return 1;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

WidgetDrawList WidgetDrawList::Build() {
    WidgetDrawList list;
    // Comes before the walk, so that the colours read there reflect the current widget states.
    WidgetTree::UpdateTints();
    auto roots = WidgetTree::RootCanvases();
    // Without a root canvas the list keeps its default size.
    if (!roots.empty()) {
        list.canvasWidth = roots.front()->referenceResolution.x;
        list.canvasHeight = roots.front()->referenceResolution.y;
    }
    WidgetTree::Walk([&](const WidgetVisit& v) {
        // A return in this function skips only the current widget's command; commands already
        // added stay.
        if (v.alpha <= 0.0f) return;
        Color color = v.graphic->drawColor();
        float height = v.canvas->referenceResolution.y;
        WidgetDrawCommand cmd;
        Rect r = v.rect;
        cmd.alpha = std::min(v.alpha, 1.0f);
        cmd.clipped = v.clipped;
        if (v.clipped) {
            cmd.clipX = v.clip.x;
            // The top edge becomes the y: in a canvas 1280 high, a clip from 100 to 300 gets clipY
            // 1280 - 300 = 980.
            cmd.clipY = height - v.clip.yMax();
            cmd.clipWidth = v.clip.width;
            cmd.clipHeight = v.clip.height;
        }
        Put(cmd.color, color);
        if (auto* image = dynamic_cast<Image*>(v.graphic)) {
            const auto& picture = image->picture();
            cmd.kind = picture && !picture->Empty() ? WidgetDrawCommand::Kind::Picture
                                                    : WidgetDrawCommand::Kind::Rect;
            // An image with a fully transparent colour is still drawn when it has a border or a
            // shadow.
            if (color.a <= 0.0f && image->style.borderWidth <= 0.0f && !image->style.shadow) return;
            if (cmd.kind == WidgetDrawCommand::Kind::Picture && image->preserveAspect && r.width > 0 &&
                r.height > 0) {
                // Fits the picture inside the rectangle and centres it. A 200 by 100 picture in a
                // 300 by 300 rectangle has aspect 2, so w = min(300, 600) = 300, h = 150, and y
                // moves up by 75.
                float aspect = static_cast<float>(picture->width) / static_cast<float>(picture->height);
                float w = std::min(r.width, r.height * aspect), h = w / aspect;
                r = {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
            }
            // Applied after the fit, so the fraction is of the fitted width and the left edge
            // stays: 0.5 of 300 leaves 150.
            r.width *= std::clamp(image->fillAmount, 0.0f, 1.0f);
            cmd.picture = picture;
            cmd.radius = image->style.radius;
            cmd.borderWidth = image->style.borderWidth;
            Put(cmd.borderColor, image->style.borderColor);
            cmd.shadow = image->style.shadow;
            cmd.shadowOffsetX = image->style.shadowOffset.x;
            // An offset has no origin, so the flip of the y axis changes only its sign: -4 becomes
            // 4.
            cmd.shadowOffsetY = -image->style.shadowOffset.y;
            cmd.shadowBlur = image->style.shadowBlur;
            Put(cmd.shadowColor, image->style.shadowColor);
        } else if (auto* text = dynamic_cast<Text*>(v.graphic)) {
            if (text->plainText().empty() || color.a <= 0.0f) return;
            cmd.kind = WidgetDrawCommand::Kind::Text;
            cmd.text = text->plainText();
            for (const TextColorSpan& s : text->colorSpans()) {
                WidgetDrawCommand::Span span{s.begin, s.end, {}};
                // A span keeps its own hue but takes on the text's opacity: a span alpha of 0.5 in
                // a text at 0.5 gives 0.25.
                Color c{s.color.r, s.color.g, s.color.b, s.color.a * color.a};
                Put(span.color, c);
                cmd.spans.push_back(span);
            }
            cmd.fontSize = text->fontSize;
            cmd.horizontal = Horizontal(text->alignment);
            cmd.vertical = Vertical(text->alignment);
            cmd.wrap = text->wrap;
            cmd.ellipsis = text->ellipsis;
            cmd.lineSpacing = text->lineSpacing;
            cmd.maxLines = text->maxLines;
        } else {
            if (color.a <= 0.0f) return;
            cmd.kind = WidgetDrawCommand::Kind::Rect;
        }
        // Read from r only now, since the image branch may have shrunk or moved it.
        cmd.x = r.x;
        cmd.y = height - r.yMax();
        cmd.width = r.width;
        cmd.height = r.height;
        list.commands.push_back(std::move(cmd));
    });
    return list;
}

}  // namespace platform
