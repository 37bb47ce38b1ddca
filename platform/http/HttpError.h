#pragma once

#include <string>
#include <string_view>

namespace platform {

// Why a request has no usable answer, for callers that act on the cause (retry a refused
// connection, say nothing after a cancel, tell the user the disk is full); the message beside it
// is for people and logs.
enum class HttpErrorKind {
    None,        // a complete answer with a status below 400
    Cancelled,   // Cancel(), or the client shut down
    Connect,     // no connection (refused, unresolved, unreachable), or it broke mid-answer
    Tls,         // the TLS handshake failed or the peer's certificate is not trusted
    TimedOut,    // the connection or the transfer took too long
    HttpStatus,  // the server answered with a status of 400 or more (the body came with it)
    Disk,        // the body could not be stored (file not created, write or flush failed)
    Refused,     // refused before sending: an invalid URL, header or body
    Other,       // anything else libcurl reports (too many redirects, out of memory, ...)
};

std::string_view HttpErrorKindName(HttpErrorKind kind);

// A kind with its message: what a transfer that could not start or finish completes with.
struct HttpFailure {
    HttpErrorKind kind = HttpErrorKind::None;
    std::string message;

    explicit operator bool() const { return kind != HttpErrorKind::None; }
};

}  // namespace platform
