#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Vector2.h"

namespace platform {

struct RoomDescription;

struct ReferenceImage {
    std::string name;
    Vector2 size;  // metres, as printed
};

// The pictures a tracked-image manager recognises, matched to the room's printed pictures by
// name.
class ReferenceImageLibrary {
public:
    std::vector<ReferenceImage> images;

    // Every printed picture of a room.
    static ReferenceImageLibrary FromRoom(const RoomDescription& room);

    void Add(std::string name, Vector2 size) { images.push_back({std::move(name), size}); }
    const ReferenceImage* Find(std::string_view name) const;
    int count() const { return static_cast<int>(images.size()); }
};

}  // namespace platform
