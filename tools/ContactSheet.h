#pragma once

#include <vector>

#include "platform/base/Picture.h"

namespace furnish::tools {

// Pictures side by side in rows, to look at a whole set at once: each tile is scaled to
// `tileWidth` (keeping its aspect) and placed in a grid of `columns` on a plain background.
class ContactSheet {
public:
    void Add(const platform::Picture& picture);
    // RGB; empty when nothing was added.
    platform::Picture Compose(int columns, int gap = 8) const;

    int tileWidth = 120;
    unsigned backgroundRgb = 0xFFFFFF;

private:
    std::vector<platform::Picture> tiles_;
};

}  // namespace furnish::tools
