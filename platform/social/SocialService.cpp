/*
 * Answers the sharing requests of ShareSDK components and appends each accepted share to the
 * outbox file as one line of JSON. Request acts at once, while OpenSheet puts a menu on a stack,
 * where its share waits for Send or Cancel. sheets_ and owners_ are pushed and popped together,
 * their last entries being the menu in use, and version_ grows with their changes so that
 * ShareSheet knows when to redraw. Results leave through Report, which posts them to the main
 * thread's queue, so a handler does not run inside the call that caused it.
 */
#include "platform/social/SocialService.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <span>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/assets/FileBytes.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/http/HttpClient.h"
#include "platform/social/ShareSheet.h"

namespace platform {
namespace {

// The service constructed last, until it is destroyed.
SocialService* current = nullptr;

// 32 MiB, the limit for reading a preview's file. A failed preview does not stop the share: Send
// does not look at previewError.
constexpr std::uint64_t MaxPreviewBytes = 32ull << 20;

std::string UtcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The text takes 20 characters and a terminator, as in 2024-01-31T08:05:09Z, so 32 bytes leave
    // room.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The kind a share is sent as: the one asked for, or what its fields make it.
ContentType KindOf(const ShareFields& fields) {
    // The order settles mixed fields: a url together with an imagePath goes out as Webpage. A
    // titleUrl alone does not make a web page; it counts as the link only when Webpage was asked
    // for.
    if (fields.contentType != ContentType::Auto) return fields.contentType;
    if (!fields.miniProgramUserName.empty()) return ContentType::MiniProgram;
    if (!fields.url.empty()) return ContentType::Webpage;
    if (!fields.imagePath.empty() || !fields.imageUrl.empty()) return ContentType::Image;
    return ContentType::Text;
}

// Why a platform would refuse the share, or the empty text.
std::string Refusal(ContentType kind, const ShareFields& fields) {
    switch (kind) {
        case ContentType::Webpage:
            return fields.url.empty() && fields.titleUrl.empty() ? "a web page share needs a link" : "";
        case ContentType::Image: {
            if (!fields.imagePath.empty()) {
                std::error_code ec;
                // The error_code overload returns false instead of throwing when the path cannot
                // be examined. A missing file and a directory are refused alike.
                return std::filesystem::is_regular_file(fields.imagePath, ec)
                           ? ""
                           : "no picture file " + fields.imagePath;
            }
            return fields.imageUrl.empty() ? "a picture share needs a picture" : "";
        }
        case ContentType::MiniProgram:
            return fields.miniProgramUserName.empty() ? "a mini-program share needs the mini-program's id"
                                                      : "";
        case ContentType::Text:
        case ContentType::Auto:
            break;
    }
    // Reached for Text; KindOf has already turned Auto into a definite kind.
    return fields.text.empty() ? "a text share needs a text" : "";
}

void Put(nlohmann::ordered_json& line, const char* name, const std::string& value) {
    if (!value.empty()) line[name] = value;
}

bool AppendLine(const std::filesystem::path& file, const std::string& line, std::string& error) {
    std::error_code ec;
    // Its error is not looked at here: if the directory is still missing, the open below fails and
    // reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // O_APPEND places each write at the file's current end, even with another process writing. A
    // newly created outbox is readable and writable by its owner alone.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open the outbox " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    // One write of the whole line, so that lines of two runs never interleave.
    std::size_t done = 0;
    // Goes on after a short write: if 100 of 250 bytes were taken, the next round writes the other
    // 150.
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        // A signal arrived before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write the outbox " + file.string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so the share is not yet a success
    // before this.
    if (::close(fd) != 0) {
        error = "cannot write the outbox " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

SocialService::SocialService(Engine& engine, SocialSettings settings)
    : engine_(engine), settings_(std::move(settings)) {
    sheet_ = ShareSheet::Create(*this);
    current = this;
}

SocialService::~SocialService() {
    *alive_ = false;
    // Exists only if some preview had to be downloaded.
    if (http_) http_->Shutdown();
    if (sheet_) Object::DestroyImmediate(sheet_->gameObject());
    // A service constructed later may have taken the place already, and then keeps it.
    if (current == this) current = nullptr;
}

SocialService* SocialService::Current() {
    return current;
}

int SocialService::Request(Ref<ShareSDK> sdk, SocialAction action, PlatformType type, ShareContent content) {
    const int reqID = nextRequest_++;
    // With no component there is no handler to answer; the number is used up all the same.
    if (!sdk) return reqID;
    if (!sdk->Registered(type)) {
        Report(sdk, action, reqID, ResponseState::Fail, type,
               FailureTable("the app is not registered with " + std::string(PlatformName(type))));
        return reqID;
    }
    // Comes after the registration check, so a request to an unregistered platform does not use up
    // the armed failure. The exchange empties failNext_ as it reads it, which limits the failure
    // to one request.
    if (failNext_) {
        Report(sdk, action, reqID, ResponseState::Fail, type,
               FailureTable(*std::exchange(failNext_, std::nullopt)));
        return reqID;
    }
    ResultTable result;
    switch (action) {
        case SocialAction::Authorize:
            break;
        case SocialAction::UserInfo:
            result = {{"userID", "furnish-stand-in"},
                      {"nickname", "Furnish 用户"},
                      {"platform", std::string(PlatformName(type))}};
            break;
        case SocialAction::FriendList:
            // The list is empty whatever count and page were asked for.
            result = {{"count", "0"}};
            break;
        case SocialAction::FollowFriend:
            if (content.text.empty()) {
                Report(sdk, action, reqID, ResponseState::Fail, type, FailureTable("no account to follow"));
                return reqID;
            }
            break;
        case SocialAction::Share: {
            std::string error;
            // For picks the platform's own fields where there are any, so the outbox holds what
            // that platform receives.
            if (!Record(reqID, type, content.For(type), error)) {
                Report(sdk, action, reqID, ResponseState::Fail, type, FailureTable(error));
                return reqID;
            }
            break;
        }
    }
    Report(sdk, action, reqID, ResponseState::Success, type, std::move(result));
    return reqID;
}

int SocialService::OpenSheet(Ref<ShareSDK> sdk, std::vector<PlatformType> platforms, ShareContent content,
                             int x, int y) {
    const int reqID = nextRequest_++;
    if (!sdk) return reqID;
    // The order offered is kept, and the first platform left is the one chosen at the start: of
    // Moments, SMS and Mail with Moments unregistered, SMS.
    std::erase_if(platforms, [&](PlatformType type) { return !sdk->Registered(type); });
    if (platforms.empty()) {
        Report(sdk, SocialAction::Share, reqID, ResponseState::Fail, PlatformType::Unknown,
               FailureTable("none of the platforms offered is registered"));
        return reqID;
    }
    ShareSheetInfo sheet;
    sheet.id = nextSheet_++;
    sheet.reqID = reqID;
    sheet.platforms = std::move(platforms);
    sheet.chosen = sheet.platforms.front();
    sheet.content = std::move(content);
    sheet.x = x;
    sheet.y = y;
    LoadPreview(sheet);
    // Pushed along with the sheet: Send and Cancel take the last entry of both lists and rely on
    // the two belonging together.
    owners_.push_back({sheet.id, sdk});
    sheets_.push_back(std::move(sheet));
    ++version_;
    return reqID;
}

// Acts on the sheet opened last. The empty text means done, anything else says why not.
std::string SocialService::Choose(PlatformType type) {
    if (sheets_.empty()) return "no share sheet is open";
    ShareSheetInfo& sheet = sheets_.back();
    if (std::find(sheet.platforms.begin(), sheet.platforms.end(), type) == sheet.platforms.end())
        return "the sheet does not offer " + std::string(PlatformName(type));
    sheet.chosen = type;
    ++version_;
    return "";
}

std::string SocialService::Send() {
    if (sheets_.empty()) return "no share sheet is open";
    // Taken off both lists before the outcome is known, so the sheet closes even when the share
    // fails. The returned text only tells whether a sheet was open; a failed share is reported to
    // the handler.
    ShareSheetInfo sheet = std::move(sheets_.back());
    sheets_.pop_back();
    Pending owner = owners_.back();
    owners_.pop_back();
    ++version_;
    if (failNext_) {
        Report(owner.sdk, SocialAction::Share, sheet.reqID, ResponseState::Fail, sheet.chosen,
               FailureTable(*std::exchange(failNext_, std::nullopt)));
        return "";
    }
    std::string error;
    if (!Record(sheet.reqID, sheet.chosen, sheet.content.For(sheet.chosen), error)) {
        Report(owner.sdk, SocialAction::Share, sheet.reqID, ResponseState::Fail, sheet.chosen,
               FailureTable(error));
        return "";
    }
    Report(owner.sdk, SocialAction::Share, sheet.reqID, ResponseState::Success, sheet.chosen, {});
    return "";
}

std::string SocialService::Cancel() {
    if (sheets_.empty()) return "no share sheet is open";
    const ShareSheetInfo sheet = std::move(sheets_.back());
    sheets_.pop_back();
    Pending owner = owners_.back();
    owners_.pop_back();
    ++version_;
    // Carries the platform chosen at that moment and leaves an armed failure for the next request.
    Report(owner.sdk, SocialAction::Share, sheet.reqID, ResponseState::Cancel, sheet.chosen, {});
    return "";
}

void SocialService::FailNext(std::string message) {
    // An empty message still arms a failure, under a general text. A second call before the
    // failure is used replaces the first.
    failNext_ = message.empty() ? std::string("share failed") : std::move(message);
}

bool SocialService::Record(int reqID, PlatformType type, const ShareFields& fields,
                           std::string& error) const {
    const ContentType kind = KindOf(fields);
    // Checked ahead of the outbox, so unusable fields are named as the reason even where no outbox
    // is set.
    error = Refusal(kind, fields);
    if (!error.empty()) return false;
    if (settings_.outbox.empty()) {
        error = "no outbox to send to";
        return false;
    }
    // The ordered kind keeps keys in the order they are added, so each line starts with its time
    // and request number.
    nlohmann::ordered_json line;
    line["time"] = UtcNow();
    line["request"] = reqID;
    line["platform"] = PlatformName(type);
    line["kind"] = ContentTypeName(kind);
    Put(line, "title", fields.title);
    Put(line, "text", fields.text);
    Put(line, "comment", fields.comment);
    Put(line, "url", fields.url);
    Put(line, "titleUrl", fields.titleUrl);
    Put(line, "site", fields.site);
    Put(line, "siteUrl", fields.siteUrl);
    Put(line, "imageUrl", fields.imageUrl);
    Put(line, "imagePath", fields.imagePath);
    // Type and ticket flag skip Put because 0 and false are real values there.
    if (kind == ContentType::MiniProgram) {
        line["miniProgramId"] = fields.miniProgramUserName;
        Put(line, "miniProgramPath", fields.miniProgramPath);
        Put(line, "hdImageUrl", fields.miniProgramHdImageUrl);
        line["miniProgramType"] = fields.miniProgramType;
        line["withShareTicket"] = fields.miniProgramWithShareTicket;
    }
    // Indent -1 keeps the JSON on one line, and line breaks inside a text are escaped, so one
    // share is one line. The replace handler swaps invalid UTF-8 for a replacement character,
    // where the default would throw.
    return AppendLine(settings_.outbox,
                      line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n",
                      error);
}

void SocialService::Report(Ref<ShareSDK> sdk, SocialAction action, int reqID, ResponseState state,
                           PlatformType type, ResultTable result) {
    // Component and handler are looked up when the task runs: the component may be gone by then,
    // or its handler newly set.
    engine_.mainThreadQueue().Post([sdk, action, reqID, state, type, result = std::move(result)] {
        if (!sdk) return;
        if (const ResultHandler& handler = sdk->HandlerFor(action)) handler(reqID, state, type, result);
    });
}

ResultTable SocialService::FailureTable(std::string message) const {
    return {{"msg", std::move(message)}, {"stack", "platform::SocialService"}};
}

void SocialService::LoadPreview(ShareSheetInfo& sheet) {
    const ShareFields& fields = sheet.content.For(sheet.chosen);
    if (!fields.imagePath.empty()) {
        auto bytes = ReadFileBytes(fields.imagePath, MaxPreviewBytes);
        // A failed read is turned into a failed picture, so the test below covers reading and
        // decoding together.
        auto picture = bytes ? PictureCodec::Decode(bytes.Value()) : Result<Picture>(Failure{bytes.Error()});
        if (picture)
            sheet.preview = std::make_shared<const Picture>(std::move(picture).Value());
        else
            sheet.previewError = picture.Error();
        return;
    }
    if (fields.imageUrl.empty()) return;
    // Made at the first download and used again for later ones.
    if (!http_)
        http_ = std::make_unique<HttpClient>(engine_.mainThreadQueue(), HttpClientOptions{settings_.caFile});
    HttpRequestSpec spec;
    spec.url = fields.imageUrl;
    std::shared_ptr<HttpRequest> request = http_->Send(std::move(spec));
    // Once the service is gone this has expired, and the callback returns before it touches
    // `this`.
    std::weak_ptr<bool> alive = alive_;
    // The id is captured, not the address, because the sheet is still to be moved into sheets_ and
    // may be closed before the download ends.
    const int id = sheet.id;
    // Holds the request while it runs; its completion takes it out again.
    downloads_.push_back(request);
    request->OnComplete([this, alive, id](const HttpRequest& request) {
        if (alive.expired()) return;
        std::erase_if(downloads_, [&](const auto& held) { return held.get() == &request; });
        ShareSheetInfo* sheet = FindSheet(id);
        // The sheet was sent or cancelled in the meantime, so the result is dropped.
        if (!sheet) return;
        if (request.StatusCode() != 200) {
            sheet->previewError =
                "picture download: status " + std::to_string(request.StatusCode()) + " " + request.Error();
        } else {
            auto picture = PictureCodec::Decode(request.Bytes());
            if (picture)
                sheet->preview = std::make_shared<const Picture>(std::move(picture).Value());
            else
                sheet->previewError = picture.Error();
        }
        // Counts for failures too, so that the note changes from loading to cannot be shown.
        ++version_;
    });
}

// The pointer is good only until sheets_ next changes.
ShareSheetInfo* SocialService::FindSheet(int id) {
    for (ShareSheetInfo& sheet : sheets_)
        if (sheet.id == id) return &sheet;
    return nullptr;
}

}  // namespace platform
