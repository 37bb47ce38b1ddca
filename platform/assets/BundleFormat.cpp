/*
 * Maps object kinds to lower-case words and tells whether a raw kind byte is one of the four
 * defined values, 1 to 4.
 */
#include "platform/assets/BundleFormat.h"

namespace platform {

std::string_view KindName(BundleObjectKind kind) {
    switch (kind) {
        case BundleObjectKind::Model:
            return "model";
        case BundleObjectKind::Picture:
            return "picture";
        case BundleObjectKind::Raw:
            return "raw";
        case BundleObjectKind::Manifest:
            return "manifest";
    }
    return "unknown";
}

bool IsKnownKind(std::uint8_t kind) {
    return kind >= 1 && kind <= 4;
}

}  // namespace platform
