/*
 * Collects a room's printed pictures with their sizes, sharing the pixels, and finds them by name.
 */
#include "platform/xr/ReferenceImageLibrary.h"

#include "platform/xr/RoomDescription.h"

namespace platform {

ReferenceImageLibrary ReferenceImageLibrary::FromRoom(const RoomDescription& room) {
    ReferenceImageLibrary library;
    for (const RoomPicture& p : room.pictures)
        library.Add(p.name, {p.width, p.height}, p.image);
    return library;
}

// The first match wins; the pointer leads into `images`, so a later Add can invalidate it.
const ReferenceImage* ReferenceImageLibrary::Find(std::string_view name) const {
    for (const ReferenceImage& image : images) {
        if (image.name == name) return &image;
    }
    return nullptr;
}

}  // namespace platform
