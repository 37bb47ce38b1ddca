#include "tools/DemoFurnitureSet.h"

namespace furnish::tools {

// The headless renderer draws thumbnails here once it is part of the build: frame the model's
// bounds from the front and slightly above, on the catalogue's light background, and return
// the capture. Until then there is no renderer and the generator writes no thumbnails.
ThumbnailRenderer BuiltInThumbnailRenderer() {
    return {};
}

}  // namespace furnish::tools
