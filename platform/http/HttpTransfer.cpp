#include "platform/http/HttpTransfer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace platform {
namespace {

HttpErrorKind KindOf(CURLcode result) {
    switch (result) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return HttpErrorKind::Connect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_USE_SSL_FAILED:
            return HttpErrorKind::Tls;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpErrorKind::TimedOut;
        case CURLE_WRITE_ERROR:
            return HttpErrorKind::Disk;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpErrorKind::Refused;
        default:
            return HttpErrorKind::Other;
    }
}

// Memory set aside up front for a body of announced length; a larger body still grows as it
// arrives, so a bogus Content-Length cannot make us allocate it in one go.
constexpr std::int64_t kMaxReserve = std::int64_t{256} << 20;

bool IsTokenChar(char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool HasControlChar(std::string_view text, bool allowTab) {
    return std::any_of(text.begin(), text.end(), [allowTab](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && !(allowTab && c == '\t')) || byte == 0x7f;
    });
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

HttpTransfer::HttpTransfer(std::shared_ptr<HttpRequest> request, HttpRequestSpec spec)
    : request_(std::move(request)), spec_(std::move(spec)) {}

std::string HttpTransfer::PrepareHeaders(const HttpRequestSpec& spec) {
    auto append = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers_.get(), line.c_str());
        if (!grown) return false;
        // The head stays the same once the list exists; own it without freeing it.
        (void)headers_.release();
        headers_.reset(grown);
        return true;
    };
    bool headerIsContentType = false;
    if (spec.header) {
        const HttpHeader& header = *spec.header;
        // A CR or LF would let a value add headers of its own (or a second request).
        if (header.name.empty() || !std::all_of(header.name.begin(), header.name.end(), IsTokenChar))
            return "invalid header name \"" + header.name + "\"";
        if (HasControlChar(header.value, true)) return "invalid value of header " + header.name;
        headerIsContentType = EqualsIgnoreCase(header.name, "Content-Type");
        // libcurl's form for a header with an empty value is "Name;".
        if (!append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value))
            return "out of memory";
    }
    if (spec.method == HttpMethod::Post) {
        // libcurl would otherwise add a form Content-Type and, for large bodies, an Expect
        // round trip; the request carries only what its caller asked for.
        if (!headerIsContentType && !append("Content-Type:")) return "out of memory";
        if (!append("Expect:")) return "out of memory";
    }
    return {};
}

HttpFailure HttpTransfer::Prepare(const HttpClientOptions& options) {
    if (spec_.url.empty() || HasControlChar(spec_.url, false)) return {HttpErrorKind::Refused, "invalid URL"};
    if (spec_.method == HttpMethod::Get && !spec_.body.empty())
        return {HttpErrorKind::Refused, "a GET request carries no body"};

    easy_.reset(curl_easy_init());
    if (!easy_) return {HttpErrorKind::Other, "could not create a transfer"};
    if (std::string error = PrepareHeaders(spec_); !error.empty()) return {HttpErrorKind::Refused, error};

    if (HttpFailure failure = OpenFile()) return failure;

    CURL* easy = easy_.get();
    curl_easy_setopt(easy, CURLOPT_URL, spec_.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Large models arrive in fewer, larger pieces (libcurl's default is 16 KB; the curl tool uses 100 KB).
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    if (headers_) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_.get());
    if (!options.userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());

    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
        // Trust the given authorities alone, not the system's folder of them as well.
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
    // A redirect never leaves TLS.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
    // A connection idle for longer is closed rather than reused: servers close idle keep-alive
    // connections after a few seconds, and a reused connection that the server has just closed
    // costs a failed send.
    if (options.maxIdleSeconds > 0) curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, options.maxIdleSeconds);

    if (spec_.method == HttpMethod::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec_.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, spec_.body.data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    return {};
}

HttpFailure HttpTransfer::OpenFile() {
    if (spec_.bodyFile.empty()) return {};
    file_.reset(std::fopen(spec_.bodyFile.c_str(), "wb"));
    if (!file_)
        return {HttpErrorKind::Disk,
                "could not create " + spec_.bodyFile.string() + ": " + std::strerror(errno)};
    return {};
}

std::size_t HttpTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<HttpTransfer*>(self);
    const std::size_t length = size * count;
    transfer.answered_ = true;
    // A status line starts a new response (after a redirect or an interim 1xx): count afresh.
    if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        transfer.received_ = 0;
        transfer.expected_ = -1;
        transfer.lengthKnown_ = false;
        transfer.headersEnded_ = false;
        transfer.request_->PublishProgress(0, -1);
    } else if (std::string_view(data, length) == "\r\n" || std::string_view(data, length) == "\n") {
        transfer.headersEnded_ = true;
    }
    return length;
}

std::size_t HttpTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<HttpTransfer*>(self)->Store(data, size * count);
}

std::size_t HttpTransfer::Store(const char* data, std::size_t length) {
    answered_ = true;
    if (!lengthKnown_) {
        lengthKnown_ = true;
        curl_off_t announced = -1;
        if (curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK)
            expected_ = announced;
        if (!file_ && expected_ > 0) {
            try {
                body_.reserve(static_cast<std::size_t>(std::min(expected_, kMaxReserve)));
            } catch (const std::bad_alloc&) {
                // Growing as the body arrives may still succeed.
            }
        }
    }
    if (file_) {
        if (std::fwrite(data, 1, length, file_.get()) != length) {
            storeError_ = {HttpErrorKind::Disk,
                           "could not write " + spec_.bodyFile.string() + ": " + std::strerror(errno)};
            return 0;
        }
    } else {
        try {
            body_.append(data, length);
        } catch (const std::bad_alloc&) {
            storeError_ = {HttpErrorKind::Other, "out of memory for the reply body"};
            return 0;
        }
    }
    received_ += static_cast<std::int64_t>(length);
    request_->PublishProgress(received_, expected_);
    return length;
}

std::string HttpTransfer::CloseFile() {
    if (!file_) return {};
    std::FILE* file = file_.release();
    const bool flushed = std::fflush(file) == 0;
    const int flushErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (flushed && closed) return {};
    return "could not write " + spec_.bodyFile.string() + ": " + std::strerror(flushed ? errno : flushErrno);
}

bool HttpTransfer::ShouldRetry(CURLcode result) const {
    if (result == CURLE_OK || retried_ || answered_ || storeError_) return false;
    // The connections made for this transfer: none means it went out on a reused one.
    long connects = -1;
    if (curl_easy_getinfo(easy_.get(), CURLINFO_NUM_CONNECTS, &connects) != CURLE_OK) return false;
    return connects == 0;
}

HttpFailure HttpTransfer::PrepareRetry() {
    retried_ = true;
    errorBuffer_[0] = '\0';
    body_.clear();
    received_ = 0;
    expected_ = -1;
    lengthKnown_ = false;
    headersEnded_ = false;
    request_->PublishProgress(0, -1);
    if (file_) {
        file_.reset();
        if (HttpFailure failure = OpenFile()) return failure;
    }
    curl_easy_setopt(easy_.get(), CURLOPT_FRESH_CONNECT, 1L);
    return {};
}

std::string HttpTransfer::Incomplete() const {
    if (!headersEnded_) return "the answer ended inside its headers";
    // libcurl itself fails a chunked body cut short; a Content-Length body is checked here, as a
    // close after part of it can still read as a success.
    if (expected_ >= 0 && received_ != expected_)
        return "the answer ended after " + std::to_string(received_) + " of its " +
               std::to_string(expected_) + " bytes";
    return {};
}

HttpRequest::Outcome HttpTransfer::Finish(CURLcode result) {
    HttpRequest::Outcome outcome;
    std::string closeError = CloseFile();
    if (result != CURLE_OK) {
        // A partial answer (connection closed mid-body, body not stored) counts as no answer, so
        // that a truncated body is never mistaken for a complete one.
        if (storeError_) {
            outcome.kind = storeError_.kind;
            outcome.error = storeError_.message;
        } else {
            outcome.kind = KindOf(result);
            outcome.error = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(result);
        }
        return outcome;
    }
    if (!closeError.empty()) {
        outcome.kind = HttpErrorKind::Disk;
        outcome.error = std::move(closeError);
        return outcome;
    }
    if (std::string cut = Incomplete(); !cut.empty()) {
        outcome.kind = HttpErrorKind::Connect;
        outcome.error = std::move(cut);
        return outcome;
    }
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    outcome.statusCode = static_cast<int>(status);
    outcome.body = std::move(body_);
    if (outcome.statusCode == 0) {
        outcome.kind = HttpErrorKind::Connect;
        outcome.error = "no HTTP answer";
    } else if (outcome.statusCode >= 400) {
        outcome.kind = HttpErrorKind::HttpStatus;
    }
    return outcome;
}

HttpRequest::Outcome HttpTransfer::Abort(HttpFailure failure) {
    CloseFile();
    HttpRequest::Outcome outcome;
    outcome.kind = failure.kind;
    outcome.error = std::move(failure.message);
    return outcome;
}

}  // namespace platform
