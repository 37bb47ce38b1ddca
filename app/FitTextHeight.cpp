/*
 * Sets the height of its own object's rectangle from the label's text. The work is done in
 * LateUpdate, and one default font, loaded on first need, measures for every instance.
 */
#include "app/FitTextHeight.h"

#include <algorithm>
#include <memory>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/widgets/RectTransform.h"

namespace furnish {
namespace {

platform::Font* MeasuringFont() {
    // The static keeps the result of a single load, so a failure is logged once and null is
    // returned from then on.
    static std::shared_ptr<platform::Font> font = [] {
        std::string error;
        auto loaded = platform::Font::LoadDefault(error);
        if (!loaded) platform::Debug::LogError("FitTextHeight: no font to measure with: " + error);
        return loaded;
    }();
    return font.get();
}

}  // namespace

void FitTextHeight::LateUpdate() {
    const platform::Text* text = label.Get();
    auto* rect = gameObject()->GetComponent<platform::RectTransform>();
    if (!text || !rect) return;
    const float width = rect->rect().width;
    if (text->plainText() == measuredText_ && width == measuredWidth_) return;
    // Stored before the font is checked, so without a font the later frames leave early until the
    // text or width changes.
    measuredText_ = text->plainText();
    measuredWidth_ = width;
    platform::Font* font = MeasuringFont();
    if (!font) return;
    const float height =
        platform::TextLayout::Measure(*font, measuredText_, text->fontSize, width, text->lineSpacing).y;
    // Text measuring 120 at font size 30 gives 150, or minHeight if that is larger.
    rect->sizeDelta.y = std::max(minHeight, height + text->fontSize);  // room for the last descenders
}

}  // namespace furnish
