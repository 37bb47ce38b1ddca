#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Picture.h"
#include "platform/engine/Vector2.h"

namespace platform {

struct RoomDescription;

struct ReferenceImage {
    std::string name;
    Vector2 size;                            // metres, as printed
    std::shared_ptr<const Picture> picture;  // what is printed: the features come from it
};

// The pictures a tracked-image manager recognises in the camera's picture.
class ReferenceImageLibrary {
public:
    std::vector<ReferenceImage> images;

    // Every printed picture of a room.
    static ReferenceImageLibrary FromRoom(const RoomDescription& room);

    void Add(std::string name, Vector2 size, std::shared_ptr<const Picture> picture) {
        images.push_back({std::move(name), size, std::move(picture)});
    }
    const ReferenceImage* Find(std::string_view name) const;
    int count() const { return static_cast<int>(images.size()); }
};

}  // namespace platform
