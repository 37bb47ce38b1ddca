/*
 * Packs rasterised glyphs into one square coverage image and remembers where each one landed. Get
 * answers from the map, or renders into scratch_, takes room on the current shelf, copies the
 * pixels and widens the dirty rows. Running out of height calls Grow; once that is refused, full_
 * stays set until BeginFrame clears everything. Generation reports changes to the whole texture,
 * TakeDirtyRows those to part of it.
 */
#include "platform/render/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr int kPadding = 1;  // keeps linear filtering from reading a neighbour

std::uint64_t KeyOf(int face, unsigned glyph, int pixelSize) {
    // The face takes bits 56 to 63, the pixel size bits 40 to 55 and the glyph the low 32, so the
    // fields never overlap.
    return (static_cast<std::uint64_t>(face & 0xFF) << 56) |
           (static_cast<std::uint64_t>(pixelSize & 0xFFFF) << 40) | static_cast<std::uint64_t>(glyph);
}

}  // namespace

GlyphAtlas::GlyphAtlas(Font& font, int initialSize, int maxSize)
    : font_(font), size_(initialSize), maxSize_(std::max(initialSize, maxSize)) {
    pixels_.assign(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_), 0);
}

void GlyphAtlas::BeginFrame() {
    // Clearing waits for the frame boundary because pointers handed out by Get refer to entries of
    // glyphs_.
    if (full_) Clear();
}

void GlyphAtlas::Clear() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    full_ = false;
    dirtyBegin_ = dirtyEnd_ = 0;
    ++generation_;
}

bool GlyphAtlas::Grow() {
    if (size_ >= maxSize_) return false;
    int newSize = std::min(size_ * 2, maxSize_);
    std::vector<std::uint8_t> grown(static_cast<std::size_t>(newSize) * static_cast<std::size_t>(newSize), 0);
    // Copied row by row because the stride changes from size_ to newSize; each glyph keeps its x
    // and y.
    for (int row = 0; row < size_; ++row) {
        std::memcpy(grown.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(newSize),
                    pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(size_),
                    static_cast<std::size_t>(size_));
    }
    pixels_ = std::move(grown);
    size_ = newSize;
    dirtyBegin_ = dirtyEnd_ = 0;
    ++generation_;
    return true;
}

const AtlasGlyph* GlyphAtlas::Get(int face, unsigned glyph, int pixelSize) {
    const std::uint64_t key = KeyOf(face, glyph, pixelSize);
    if (auto found = glyphs_.find(key); found != glyphs_.end()) return &found->second;
    // Cached glyphs have already been returned, so a full atlas still serves those. A failed
    // render is not remembered and is tried again on the next call.
    if (full_ || !font_.RenderGlyph(face, glyph, pixelSize, scratch_)) return nullptr;
    const int w = scratch_.width + 2 * kPadding;
    const int h = scratch_.height + 2 * kPadding;
    if (w > maxSize_ || h > maxSize_) return nullptr;
    while (true) {
        if (shelfX_ + w > size_) {
            shelfY_ += shelfHeight_;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
        if (shelfY_ + h <= size_) break;
        if (!Grow()) {
            full_ = true;
            return nullptr;
        }
    }
    AtlasGlyph placed{shelfX_ + kPadding, shelfY_ + kPadding, scratch_.width,
                      scratch_.height,    scratch_.left,      scratch_.top};
    for (int row = 0; row < scratch_.height; ++row) {
        std::memcpy(pixels_.data() +
                        static_cast<std::size_t>(placed.y + row) * static_cast<std::size_t>(size_) +
                        static_cast<std::size_t>(placed.x),
                    scratch_.coverage.data() +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(scratch_.width),
                    static_cast<std::size_t>(scratch_.width));
    }
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    if (dirtyEnd_ == dirtyBegin_) {
        dirtyBegin_ = shelfY_;
        dirtyEnd_ = shelfY_ + h;
    } else {
        dirtyBegin_ = std::min(dirtyBegin_, shelfY_);
        dirtyEnd_ = std::max(dirtyEnd_, shelfY_ + h);
    }
    // An unordered_map keeps its elements in place when it rehashes, so this pointer holds until
    // Clear.
    return &glyphs_.emplace(key, placed).first->second;
}

bool GlyphAtlas::TakeDirtyRows(int& begin, int& end) {
    if (dirtyEnd_ <= dirtyBegin_) return false;
    begin = dirtyBegin_;
    end = dirtyEnd_;
    dirtyBegin_ = dirtyEnd_ = 0;
    return true;
}

}  // namespace platform
