#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;
struct hb_blob_t;
struct hb_buffer_t;

namespace platform {

struct FontFile {
    std::string path;
    int faceIndex = 0;
};

// One glyph as shaped, in em units (multiply by the font size); `cluster` is the byte offset
// of the text it came from.
struct ShapedGlyph {
    int face = 0;
    unsigned glyph = 0;
    std::size_t cluster = 0;
    float advance = 0;
    float offsetX = 0;
    float offsetY = 0;  // up
};

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;                        // pixels from the pen to the bitmap's left edge
    int top = 0;                         // pixels from the baseline up to the bitmap's top row
    std::vector<std::uint8_t> coverage;  // width * height, rows top to bottom
};

// A typeface with fallbacks: FreeType rasterises, HarfBuzz shapes. Characters the first face
// lacks come from the first later face that has them. Main thread only (it caches shaping).
class Font {
public:
    // Loads every file that opens; null with `error` when none does.
    static std::shared_ptr<Font> Load(const std::vector<FontFile>& files, std::string& error);
    // The fonts looked for, in order: $FURNISH_FONT ("path" or "path#index"), the Simplified
    // Chinese face of Noto Sans CJK, WenQuanYi Micro Hei and Zen Hei, DejaVu Sans.
    static std::vector<FontFile> DefaultFiles();
    static std::shared_ptr<Font> LoadDefault(std::string& error);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int FaceCount() const { return static_cast<int>(faces_.size()); }
    const FontFile& File(int face) const { return faces_[static_cast<std::size_t>(face)].file; }
    // The first face with a glyph for the character (0 when none has it).
    int FaceFor(char32_t codepoint) const;
    float Ascender() const { return ascender_; }    // em units above the baseline
    float Descender() const { return descender_; }  // em units below the baseline (positive)

    // The text shaped paragraph by paragraph ('\n' separates paragraphs; it yields no glyph).
    const std::vector<std::vector<ShapedGlyph>>& Shape(std::string_view text);
    // FreeType's own rendering of a glyph at an integer pixel size (hinted as FreeType likes).
    bool RenderGlyph(int face, unsigned glyph, int pixelSize, GlyphBitmap& out);

private:
    struct Face {
        FontFile file;
        hb_blob_t* blob = nullptr;  // the file's one mapping
        FT_FaceRec_* ftFace = nullptr;
        hb_font_t* hbFont = nullptr;
        float unitsPerEm = 1000;
        int pixelSize = 0;
    };
    Font() = default;
    void ShapeParagraph(std::string_view text, std::size_t begin, std::size_t end,
                        std::vector<ShapedGlyph>& out);

    FT_LibraryRec_* library_ = nullptr;
    std::vector<Face> faces_;
    hb_buffer_t* buffer_ = nullptr;
    float ascender_ = 0.88f;
    float descender_ = 0.12f;
    std::unordered_map<std::string, std::vector<std::vector<ShapedGlyph>>> shapeCache_;
};

// Decodes one UTF-8 character at `offset` (advancing it); malformed bytes read as U+FFFD.
char32_t DecodeUtf8(std::string_view text, std::size_t& offset);

}  // namespace platform
