#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/Font.h"

namespace platform {

// Where one rasterised glyph sits in the atlas (pixels) and how it hangs from the pen.
struct AtlasGlyph {
    int x = 0, y = 0;
    int width = 0, height = 0;
    int left = 0, top = 0;
};

// A single-channel coverage atlas filled on demand, shelf by shelf. It grows by doubling and
// keeps every glyph where it was, so positions handed out stay valid for the whole frame; once
// at its largest and full it starts over at the next BeginFrame. No GPU: the renderer uploads
// the rows marked dirty.
class GlyphAtlas {
public:
    explicit GlyphAtlas(Font& font, int initialSize = 1024, int maxSize = 4096);

    // Null if the glyph cannot be rendered or there is no room left this frame.
    const AtlasGlyph* Get(int face, unsigned glyph, int pixelSize);
    void BeginFrame();

    int Size() const { return size_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    // Rows changed since the last call ([begin, end)); false when nothing changed.
    bool TakeDirtyRows(int& begin, int& end);
    // Bumped whenever the atlas was resized or cleared (the whole texture must be sent again).
    std::uint64_t Generation() const { return generation_; }

private:
    bool Grow();
    void Clear();

    Font& font_;
    int size_;
    int maxSize_;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    int dirtyBegin_ = 0, dirtyEnd_ = 0;
    bool full_ = false;
    std::uint64_t generation_ = 1;
    GlyphBitmap scratch_;
};

}  // namespace platform
