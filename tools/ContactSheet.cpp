/*
 * Scales pictures to a common width and lays them out as a grid on one RGB sheet. Add() resizes
 * and stores each picture, skipping empty ones and those that fail to resize; Compose() derives
 * the grid from the stored tiles and copies them in. Both use tileWidth, so it has to stay the
 * same from the first Add() to Compose().
 */
#include "tools/ContactSheet.h"

#include <algorithm>

#include "platform/assets/PictureCodec.h"

namespace furnish::tools {

void ContactSheet::Add(const platform::Picture& picture) {
    if (picture.Empty()) return;
    // 400 x 300 at width 120 gives 300 * 120 / 400 = 90; a very flat picture would give 0 and is
    // raised to 1.
    const int height = std::max(1, picture.height * tileWidth / std::max(picture.width, 1));
    auto tile = platform::PictureCodec::Resize(picture, tileWidth, height);
    if (tile) tiles_.push_back(std::move(tile.Value()));
}

platform::Picture ContactSheet::Compose(int columns, int gap) const {
    platform::Picture sheet;
    sheet.channels = 3;
    if (tiles_.empty() || columns <= 0) return sheet;
    columns = std::min<int>(columns, static_cast<int>(tiles_.size()));
    // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (static_cast<int>(tiles_.size()) + columns - 1) / columns;
    int tileHeight = 0;
    for (const auto& tile : tiles_)
        tileHeight = std::max(tileHeight, tile.height);
    sheet.width = gap + columns * (tileWidth + gap);
    sheet.height = gap + rows * (tileHeight + gap);
    sheet.pixels.resize(static_cast<std::size_t>(sheet.width) * sheet.height * 3);
    for (std::size_t i = 0; i < sheet.pixels.size(); i += 3) {
        sheet.pixels[i] = static_cast<std::uint8_t>(backgroundRgb >> 16);
        sheet.pixels[i + 1] = static_cast<std::uint8_t>(backgroundRgb >> 8);
        sheet.pixels[i + 2] = static_cast<std::uint8_t>(backgroundRgb);
    }
    for (std::size_t n = 0; n < tiles_.size(); ++n) {
        const auto& tile = tiles_[n];
        const int left = gap + static_cast<int>(n % columns) * (tileWidth + gap);
        const int top = gap + static_cast<int>(n / columns) * (tileHeight + gap);
        for (int y = 0; y < tile.height; ++y) {
            for (int x = 0; x < tile.width; ++x) {
                const std::uint8_t* from =
                    tile.pixels.data() + (static_cast<std::size_t>(y) * tile.width + x) * tile.channels;
                std::uint8_t* to =
                    sheet.pixels.data() + (static_cast<std::size_t>(top + y) * sheet.width + left + x) * 3;
                // Alpha is dropped; with fewer than three channels the first is repeated as grey.
                if (tile.channels >= 3) {
                    std::copy(from, from + 3, to);
                } else {
                    std::fill(to, to + 3, from[0]);
                }
            }
        }
    }
    return sheet;
}

}  // namespace furnish::tools
