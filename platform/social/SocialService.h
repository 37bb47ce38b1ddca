#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Picture.h"
#include "platform/engine/Ref.h"
#include "platform/social/ShareContent.h"
#include "platform/social/ShareSDK.h"

namespace platform {

class Engine;
class HttpClient;
class HttpRequest;
class ShareSheet;

struct SocialSettings {
    // Where sent shares are recorded, one JSON object a line; empty: nothing can be sent.
    std::filesystem::path outbox;
    // Certificate authorities for the sheet's picture downloads (empty: the system's).
    std::string caFile;
};

// An open platform menu, as the sheet draws it and the automation driver sees it.
struct ShareSheetInfo {
    int id = 0;
    int reqID = 0;
    std::vector<PlatformType> platforms;
    PlatformType chosen = PlatformType::Unknown;  // the tile picked; the first one at opening
    ShareContent content;
    int x = 0;
    int y = 0;
    std::shared_ptr<const Picture> preview;  // once loaded, from the file or the address
    std::string previewError;                // why there is none, when loading failed
};

// The stand-in for the social platforms the sharing SDK reaches: one per engine, made by the host
// (or a test) after the engine and destroyed before it. It answers the ShareSDK components'
// requests: a share, sent directly or from the share sheet with 发送, is appended to the outbox
// and reported as a success; 取消 reports a cancelled share; authorisation and the account
// queries succeed with a stand-in account. Results are delivered through the main-thread queue,
// so they never run inside the call that caused them. Main thread only.
class SocialService {
public:
    SocialService(Engine& engine, SocialSettings settings);
    ~SocialService();
    SocialService(const SocialService&) = delete;
    SocialService& operator=(const SocialService&) = delete;

    static SocialService* Current();

    // Requests of the SDK components; each returns its request number.
    int Request(Ref<ShareSDK> sdk, SocialAction action, PlatformType type, ShareContent content = {});
    int OpenSheet(Ref<ShareSDK> sdk, std::vector<PlatformType> platforms, ShareContent content, int x, int y);

    // Open sheets, oldest first; the newest is the one shown.
    const std::vector<ShareSheetInfo>& Sheets() const { return sheets_; }
    // The shown sheet: pick a platform, send to the one picked, or cancel. Empty on success,
    // otherwise what went wrong.
    std::string Choose(PlatformType type);
    std::string Send();
    std::string Cancel();

    // Makes the next request that would succeed fail instead, with `message` as its "msg";
    // a share that fails this way is not recorded.
    void FailNext(std::string message);
    bool FailNextPending() const { return failNext_.has_value(); }

    const SocialSettings& settings() const { return settings_; }
    // Bumped whenever what the sheet shows changes.
    std::uint64_t version() const { return version_; }

private:
    struct Pending {
        int sheetId;
        Ref<ShareSDK> sdk;
    };

    // Records a share; false with the reason when it cannot be sent.
    bool Record(int reqID, PlatformType type, const ShareFields& fields, std::string& error) const;
    void Report(Ref<ShareSDK> sdk, SocialAction action, int reqID, ResponseState state, PlatformType type,
                ResultTable result);
    ResultTable FailureTable(std::string message) const;
    void LoadPreview(ShareSheetInfo& sheet);
    ShareSheetInfo* FindSheet(int id);

    Engine& engine_;
    SocialSettings settings_;
    std::vector<ShareSheetInfo> sheets_;
    std::vector<Pending> owners_;
    std::optional<std::string> failNext_;
    std::unique_ptr<HttpClient> http_;
    std::vector<std::shared_ptr<HttpRequest>> downloads_;  // previews on their way
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Ref<ShareSheet> sheet_;
    std::uint64_t version_ = 0;
    int nextRequest_ = 1;
    int nextSheet_ = 1;
};

}  // namespace platform
