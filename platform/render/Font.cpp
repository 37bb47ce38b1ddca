/*
 * Turns UTF-8 text into positioned glyphs, and glyphs into coverage bitmaps, over an ordered list
 * of faces. Load maps each file and opens it in both FreeType and HarfBuzz. Shape splits text into
 * paragraphs, and ShapeParagraph cuts those into runs by covering face; the face index and glyph
 * number it stores are what RenderGlyph takes. Shaped positions do not depend on pixel size, so
 * one cached result serves different font sizes. Calls to Shape share one HarfBuzz buffer and one
 * cache.
 */
#include "platform/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

constexpr std::size_t kShapeCacheLimit = 1024;

// One read-only mapping of a font file that FreeType and HarfBuzz both read, so the pages both
// touch are resident once (each mapping the file itself kept about 1 MB more of the CJK font).
// Reads are marked random: of its 19 MB a page here and there is read.
hb_blob_t* MapFontFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    void* data = MAP_FAILED;
    // An empty file skips mmap, which rejects a zero length, and so ends as a failed mapping.
    if (fstat(fd, &info) == 0 && info.st_size > 0)
        data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (data == MAP_FAILED) return nullptr;
    const auto size = static_cast<std::size_t>(info.st_size);
    madvise(data, size, MADV_RANDOM);
    struct Mapping {
        void* data;
        std::size_t size;
    };
    // The blob owns the mapping: HarfBuzz runs the callback when the last reference goes, and
    // munmap needs the size as well as the address, hence the small heap record.
    return hb_blob_create(static_cast<const char*>(data), static_cast<unsigned>(size),
                          HB_MEMORY_MODE_READONLY, new Mapping{data, size}, [](void* user) {
                              auto* mapping = static_cast<Mapping*>(user);
                              munmap(mapping->data, mapping->size);
                              delete mapping;
                          });
}

}  // namespace

// `offset` must be below text.size(). Each call advances it by at least one byte, even on
// malformed input, so a decoding loop always ends.
char32_t DecodeUtf8(std::string_view text, std::size_t& offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(offset);
    int length = first < 0x80           ? 1
                 : (first >> 5) == 0x6  ? 2
                 : (first >> 4) == 0xE  ? 3
                 : (first >> 3) == 0x1E ? 4
                                        : 0;
    // A stray continuation byte or a sequence cut off by the end of the text costs one byte and
    // yields one replacement character.
    if (length == 0 || offset + static_cast<std::size_t>(length) > text.size()) {
        ++offset;
        return 0xFFFD;
    }
    if (length == 1) {
        ++offset;
        return first;
    }
    // Keeps the payload bits of the first byte. For E4 BD A0 the length is 3 and the mask 0x0F,
    // giving 4; the next bytes make it 0x13D, then 0x4F60.
    char32_t code = first & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        unsigned char next = byte(offset + static_cast<std::size_t>(i));
        // Only the first byte is skipped, so the byte that broke the sequence is decoded afresh by
        // the next call.
        if ((next & 0xC0) != 0x80) {
            ++offset;
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Smallest code point allowed for each length, which rejects overlong forms: C0 80 decodes to
    // 0, below 0x80.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    offset += static_cast<std::size_t>(length);
    if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0xFFFD;
    return code;
}

std::vector<FontFile> Font::DefaultFiles() {
    std::vector<FontFile> files;
    if (const char* chosen = std::getenv("FURNISH_FONT"); chosen != nullptr && *chosen != '\0') {
        std::string value = chosen;
        FontFile file{value, 0};
        // Splits at the last '#': "a.ttc#2" becomes path "a.ttc" and face 2. Without digits after
        // it, atoi gives face 0.
        if (auto hash = value.rfind('#'); hash != std::string::npos) {
            file.path = value.substr(0, hash);
            file.faceIndex = std::atoi(value.c_str() + hash + 1);
        }
        // Added without checking that it exists, so if it cannot be opened Load lists it among the
        // failures.
        files.push_back(file);
    }
    const FontFile candidates[] = {
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
        {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
    };
    for (const FontFile& candidate : candidates) {
        std::error_code ignored;
        // The error_code overload reports a missing path as false instead of throwing.
        if (std::filesystem::is_regular_file(candidate.path, ignored)) files.push_back(candidate);
    }
    return files;
}

std::shared_ptr<Font> Font::LoadDefault(std::string& error) {
    return Load(DefaultFiles(), error);
}

// The order of the files that open becomes the face index used everywhere else. On an early return
// the half-built font is destroyed, and the destructor copes with what was not yet created.
std::shared_ptr<Font> Font::Load(const std::vector<FontFile>& files, std::string& error) {
    std::shared_ptr<Font> font(new Font());
    if (FT_Init_FreeType(&font->library_) != 0) {
        error = "FreeType did not start";
        return nullptr;
    }
    std::string failures;
    for (const FontFile& file : files) {
        hb_blob_t* blob = MapFontFile(file.path);
        FT_Face ftFace = nullptr;
        if (!blob || FT_New_Memory_Face(
                         font->library_, reinterpret_cast<const FT_Byte*>(hb_blob_get_data(blob, nullptr)),
                         static_cast<FT_Long>(hb_blob_get_length(blob)), file.faceIndex, &ftFace) != 0) {
            // The blob is null here when mapping failed, which hb_blob_destroy accepts.
            hb_blob_destroy(blob);
            failures += " " + file.path + "#" + std::to_string(file.faceIndex);
            continue;
        }
        // Bitmap-only faces are refused because shaping works in em units and RenderGlyph is asked
        // for arbitrary pixel sizes.
        if (!FT_IS_SCALABLE(ftFace)) {
            FT_Done_Face(ftFace);
            hb_blob_destroy(blob);
            failures += " " + file.path + "(not scalable)";
            continue;
        }
        hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(file.faceIndex));
        hb_font_t* hbFont = hb_font_create(hbFace);
        // The HarfBuzz font keeps its own reference to the face, so the local one can go.
        hb_face_destroy(hbFace);
        Face face;
        face.file = file;
        face.blob = blob;  // FreeType reads it too: released after its face
        face.ftFace = ftFace;
        face.hbFont = hbFont;
        face.unitsPerEm = static_cast<float>(ftFace->units_per_EM > 0 ? ftFace->units_per_EM : 1000);
        font->faces_.push_back(face);
    }
    if (font->faces_.empty()) {
        error = files.empty() ? "no font file found" : "no font file could be opened:" + failures;
        return nullptr;
    }
    const Face& primary = font->faces_.front();
    // Line metrics come from the first face alone; if it has none, the defaults in the class stay.
    hb_font_extents_t extents{};
    if (hb_font_get_h_extents(primary.hbFont, &extents)) {
        font->ascender_ = static_cast<float>(extents.ascender) / primary.unitsPerEm;
        // HarfBuzz reports the descender as negative below the baseline: -120 at 1000 units per em
        // becomes 0.12.
        font->descender_ = static_cast<float>(-extents.descender) / primary.unitsPerEm;
    }
    font->buffer_ = hb_buffer_create();
    return font;
}

// Each FreeType face goes before the blob whose memory it reads, and the library goes after its
// faces.
Font::~Font() {
    if (buffer_ != nullptr) hb_buffer_destroy(buffer_);
    for (Face& face : faces_) {
        hb_font_destroy(face.hbFont);
        FT_Done_Face(face.ftFace);
        hb_blob_destroy(face.blob);
    }
    if (library_ != nullptr) FT_Done_FreeType(library_);
}

int Font::FaceFor(char32_t codepoint) const {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        // Glyph index 0 means the face lacks the character. When every face does, the result 0
        // makes the first face draw its missing-glyph shape.
        if (FT_Get_Char_Index(faces_[i].ftFace, codepoint) != 0) return static_cast<int>(i);
    }
    return 0;
}

// The reference points into the cache. It survives later insertions but not the clearing of a full
// cache, so use or copy it before shaping another text.
const std::vector<std::vector<ShapedGlyph>>& Font::Shape(std::string_view text) {
    std::string key(text);
    if (auto found = shapeCache_.find(key); found != shapeCache_.end()) return found->second;
    if (shapeCache_.size() >= kShapeCacheLimit) shapeCache_.clear();
    std::vector<std::vector<ShapedGlyph>> paragraphs;
    std::size_t begin = 0;
    // There is always at least one paragraph: empty text gives one empty paragraph, and "a\n"
    // gives two, the second empty.
    while (true) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        paragraphs.emplace_back();
        ShapeParagraph(text, begin, end, paragraphs.back());
        if (end == text.size()) break;
        begin = end + 1;
    }
    return shapeCache_.emplace(std::move(key), std::move(paragraphs)).first->second;
}

void Font::ShapeParagraph(std::string_view text, std::size_t begin, std::size_t end,
                          std::vector<ShapedGlyph>& out) {
    // Runs of characters that the same face covers, each shaped on its own.
    std::size_t runStart = begin;
    int runFace = -1;
    auto flush = [&](std::size_t runEnd) {
        // The first character's change of face arrives here with no run to emit yet.
        if (runFace < 0 || runEnd <= runStart) return;
        const Face& face = faces_[static_cast<std::size_t>(runFace)];
        hb_buffer_clear_contents(buffer_);
        // The whole text is passed with the run's range, so HarfBuzz sees the surrounding
        // characters and clusters count bytes from the start of the text: in "a\nb" the b has
        // cluster 2.
        hb_buffer_add_utf8(buffer_, text.data(), static_cast<int>(text.size()),
                           static_cast<unsigned>(runStart), static_cast<int>(runEnd - runStart));
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(face.hbFont, buffer_, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
        // HarfBuzz's default scale is the face's units per em, so an advance of 500 at 1000 units
        // becomes 0.5 em.
        const float scale = 1.0f / face.unitsPerEm;
        for (unsigned i = 0; i < count; ++i) {
            out.push_back({runFace, infos[i].codepoint, infos[i].cluster,
                           static_cast<float>(positions[i].x_advance) * scale,
                           static_cast<float>(positions[i].x_offset) * scale,
                           static_cast<float>(positions[i].y_offset) * scale});
        }
    };
    for (std::size_t offset = begin; offset < end;) {
        std::size_t at = offset;
        // Decoding cannot run past `end` into the next paragraph, because a newline is not a
        // continuation byte.
        char32_t code = DecodeUtf8(text, offset);
        // Marks and joiners stay with the run before them.
        bool joins = code == 0x200D || code == 0xFE0F || (code >= 0x300 && code <= 0x36F);
        // A mark that opens the paragraph has no run to join and picks a face like any other
        // character.
        int face = joins && runFace >= 0 ? runFace : FaceFor(code);
        if (face != runFace) {
            flush(at);
            runStart = at;
            runFace = face;
        }
    }
    flush(end);
}

// On failure `out` is left as it was. A glyph without ink, such as a space, succeeds with an empty
// bitmap.
bool Font::RenderGlyph(int faceIndex, unsigned glyph, int pixelSize, GlyphBitmap& out) {
    if (faceIndex < 0 || faceIndex >= FaceCount() || pixelSize <= 0) return false;
    Face& face = faces_[static_cast<std::size_t>(faceIndex)];
    // The size is state on the FreeType face, so it is set only when it changes, and recorded only
    // once FreeType accepts it.
    if (face.pixelSize != pixelSize) {
        if (FT_Set_Pixel_Sizes(face.ftFace, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        face.pixelSize = pixelSize;
    }
    if (FT_Load_Glyph(face.ftFace, glyph, FT_LOAD_DEFAULT) != 0) return false;
    FT_GlyphSlot slot = face.ftFace->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    for (int row = 0; row < out.height; ++row) {
        // Steps by pitch, since FreeType's rows may be padded beyond the width; `out` is packed
        // tightly.
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::memcpy(out.coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width),
                    source, static_cast<std::size_t>(out.width));
    }
    return true;
}

}  // namespace platform
