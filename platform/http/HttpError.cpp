/*
 * Maps each failure kind to a fixed text; the views point at string literals, so they stay valid
 * for the whole run.
 */
#include "platform/http/HttpError.h"

namespace platform {

std::string_view HttpErrorKindName(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::None:
            return "none";
        case HttpErrorKind::Cancelled:
            return "cancelled";
        case HttpErrorKind::Connect:
            return "connect";
        case HttpErrorKind::Tls:
            return "tls";
        case HttpErrorKind::TimedOut:
            return "timed out";
        case HttpErrorKind::HttpStatus:
            return "http status";
        case HttpErrorKind::Disk:
            return "disk";
        case HttpErrorKind::Refused:
            return "refused";
        case HttpErrorKind::Other:
            return "other";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "other";
}

}  // namespace platform
