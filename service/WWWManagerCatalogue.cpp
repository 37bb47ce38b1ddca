// The catalogue queries of the service manager and its download wrappers.
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Debug.h"
#include "service/PendingRequest.h"
#include "service/ReplyRecords.h"
#include "service/WWWManager.h"

namespace furnish {
namespace {

using platform::Debug;
using platform::Routine;
using ReplyRecords::AppendFilterValues;
using ReplyRecords::RecordFrom;

// Runs callBack only when one was given, so an empty callback is allowed wherever Call is used. It
// returns nothing, which lets the reply lambdas leave early with `return Call(...)`.
template <class CallBack, class... Args>
void Call(const CallBack& callBack, Args&&... args) {
    if (callBack) callBack(std::forward<Args>(args)...);
}

// The tree's three requests, built the same on the main thread and by the HTTP worker.
platform::HttpRequestSpec FirstLevelRequest(const std::string& base, const std::string& token) {
    return WebParameter::GetWebRequest(base + "Api/VRModel/GetVRModelCategory", {"Token"}, {token});
}

// The address built here is also the key by which Take finds a request already sent. Worker and
// routine must both come through this function: a parameter added on one side only would change
// the URL, and the early request would go unused.
platform::HttpRequestSpec SecondLevelRequest(const std::string& base, const std::string& token,
                                             const std::string& categoryId) {
    return WebParameter::GetWebRequest(base + "Api/VRModel/GetVRModelCategoryLevel2", {"Token", "CategoryId"},
                                       {token, categoryId});
}

// CategoryId carries the Id of a second-level record here, although the request above uses the
// same parameter name for a first-level one.
platform::HttpRequestSpec FilterValuesRequest(const std::string& base, const std::string& token,
                                              const std::string& category2Id) {
    return WebParameter::GetWebRequest(base + "Api/BaseData/GetBaseDataByCategoryId", {"Token", "CategoryId"},
                                       {token, category2Id});
}

// What the HTTP worker sends the moment a level of the tree answers: the next level's request for
// each record of its list, as the routine of that level builds it, so that the routine finds its
// request on its way (or answered) instead of sending it a frame later. `next` builds one.
template <class Build>
std::function<std::vector<platform::HttpRequestSpec>(int, const std::string&)> NextLevel(Build next) {
    // `next` is copied into the returned function, because the worker calls it after NextLevel has
    // returned.
    return [next](int status, const std::string& body) {
        std::vector<platform::HttpRequestSpec> specs;
        // An answer with another status starts nothing below it; the routine of that level reports
        // the failure itself.
        if (status != 200) return specs;
        std::optional<Json> list = ReplyRecords::AcceptedArray(body);
        // Without an accepted list the loop runs over an empty array. The conditional yields a
        // Json value of its own, which lives until the loop ends.
        for (const Json& item : list ? *list : Json::array())
            if (item.is_object()) specs.push_back(next(JsonText(item, "Id")));
        return specs;
    };
}

// The follow-up sent for `spec` (same address), if any, taken out of `sent`.
std::shared_ptr<platform::HttpRequest> Take(std::vector<std::shared_ptr<platform::HttpRequest>>& sent,
                                            const platform::HttpRequestSpec& spec) {
    // The first match is removed as it is handed out, so duplicates are shared fairly: two records
    // with Id "7" cause two requests with one URL, the first call takes one of them and the second
    // call the other.
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        if ((*it)->Url() != spec.url) continue;
        std::shared_ptr<platform::HttpRequest> found = std::move(*it);
        sent.erase(it);
        return found;
    }
    // Null means nothing was sent ahead for this record, the same value the public single-level
    // entry points pass on.
    return nullptr;
}

// Follow-ups that no record took (the reply check refused the answer): nobody reads them.
void CancelUnused(const std::vector<std::shared_ptr<platform::HttpRequest>>& sent) {
    for (const auto& request : sent)
        if (!request->IsDone()) request->Cancel();
}

}  // namespace

void WWWManager::GetARData(RespondsCallBack callBack, GetCategoryLevel2CallBack callBack2,
                           GetBaseDataCallBack callBack3) {
    // The first level of an earlier load still in flight would add its categories to the new
    // tree: it is dropped. Its branches that are already on their way only fill their own records.
    treeLoad_.Stop();
    CategorieList.clear();
    // The handle is kept so that the next call can stop this load while its first level is still
    // waiting.
    treeLoad_ =
        StartRoutine(GetModelCategory(std::move(callBack), std::move(callBack2), std::move(callBack3)));
}

// Each level's requests go out from the HTTP worker as soon as the level above has answered
// (followUps); its routine takes them up and reports in a frame, in the same order as before:
// a level's callback before any of the level below it.
Routine WWWManager::GetModelCategory(RespondsCallBack callBack, GetCategoryLevel2CallBack callBack2,
                                     GetBaseDataCallBack callBack3) {
    // Copies, because the lambdas below run on the HTTP worker while the main thread may change
    // the settings or the token.
    const std::string base = WebParameter::ArIP, token = Token;
    platform::HttpRequestSpec spec = FirstLevelRequest(base, token);
    // Two levels are prepared in advance: each second-level request carries its own followUps for
    // the filter values. With 3 categories of 4 subcategories each, 3 and then 12 requests go out
    // without waiting for a frame.
    spec.followUps = NextLevel([base, token](const std::string& id) {
        platform::HttpRequestSpec second = SecondLevelRequest(base, token, id);
        second.followUps = NextLevel(
            [base, token](const std::string& id2) { return FilterValuesRequest(base, token, id2); });
        return second;
    });
    PendingRequest request(std::move(spec));
    co_await request.Operation();
    // Read after the wait, since the follow-ups are made from the answer.
    std::vector<std::shared_ptr<platform::HttpRequest>> sent = request->FollowUps();
    std::vector<std::shared_ptr<Category>> arrived;
    WWWVerify(*request, "获取模型分类", [&](WebResponds result, const std::string&) {
        if (result != WebResponds::Success) return Call(callBack, result, std::string());
        std::optional<Json> list = ReplyArray(*request);
        if (!list) return Call(callBack, WebResponds::Disconnect, std::string());
        for (const Json& item : *list) {
            // Skips the same items as NextLevel does, so that records and requests sent ahead
            // match one to one.
            if (!item.is_object()) continue;
            auto category = RecordFrom<Category>(item, "CategoryName");
            CategorieList.push_back(category);
            // Remembered apart from CategorieList, so the loop below starts branches for exactly
            // the records of this reply, even if the callback changes that list.
            arrived.push_back(category);
        }
        Call(callBack, WebResponds::Success, std::string());
    });
    // Started after the callback above, which keeps the order of reports. The address is rebuilt
    // with the present Token: if that changed during the wait, no URL matches, Take gives null,
    // the branch sends its own request and the old one is cancelled below.
    for (auto& category : arrived)
        StartRoutine(CategoryLevel2(category, callBack2, callBack3,
                                    Take(sent, SecondLevelRequest(base, Token, category->ID))));
    CancelUnused(sent);
}

// Loads the branch of a single category outside a tree load; the null request makes CategoryLevel2
// attach the follow-ups itself.
Routine WWWManager::GetModelCategoryLevel2(std::shared_ptr<Category> category,
                                           GetCategoryLevel2CallBack callBack2,
                                           GetBaseDataCallBack callBack3) {
    return CategoryLevel2(std::move(category), std::move(callBack2), std::move(callBack3), nullptr);
}

// The parameters are taken by value because the routine is suspended while the request runs;
// references could outlive what the caller passed.
Routine WWWManager::CategoryLevel2(std::shared_ptr<Category> category, GetCategoryLevel2CallBack callBack2,
                                   GetBaseDataCallBack callBack3,
                                   std::shared_ptr<platform::HttpRequest> sent) {
    const std::string base = WebParameter::ArIP, token = Token;
    platform::HttpRequestSpec spec = SecondLevelRequest(base, token, category->ID);
    // A request sent ahead already got its followUps in GetModelCategory, so only a fresh one
    // needs them here.
    if (!sent)
        spec.followUps =
            NextLevel([base, token](const std::string& id) { return FilterValuesRequest(base, token, id); });
    PendingRequest request(std::move(spec), std::move(sent));
    co_await request.Operation();
    std::vector<std::shared_ptr<platform::HttpRequest>> below = request->FollowUps();
    std::vector<std::shared_ptr<Category2>> arrived;
    WWWVerify(*request, "获取品类", [&](WebResponds result, const std::string&) {
        if (result == WebResponds::Success) {
            std::optional<Json> list = ReplyArray(*request);
            // No early return: the loop then sees an empty array, and the callback below still
            // reports the Disconnect.
            if (!list) result = WebResponds::Disconnect;
            for (const Json& item : list ? *list : Json::array()) {
                if (!item.is_object()) continue;
                auto category2 = RecordFrom<Category2>(item, "CategoryName");
                category->Category2List.push_back(category2);
                // The callback gets the whole Category2List, which may hold records of an earlier
                // load; `arrived` limits the filter requests to the new ones.
                arrived.push_back(category2);
            }
        }
        Call(callBack2, result, category->ID, category->Category2List);
    });
    for (auto& category2 : arrived)
        StartRoutine(
            BaseData(category2, callBack3, Take(below, FilterValuesRequest(base, Token, category2->ID))));
    CancelUnused(below);
}

Routine WWWManager::GetBaseData(std::shared_ptr<Category2> category2, GetBaseDataCallBack callBack3) {
    return BaseData(std::move(category2), std::move(callBack3), nullptr);
}

// The lowest level of the tree, so it sets no followUps. The reply's values are appended to the
// four lists of category2, which the shared pointer keeps alive during the wait.
Routine WWWManager::BaseData(std::shared_ptr<Category2> category2, GetBaseDataCallBack callBack3,
                             std::shared_ptr<platform::HttpRequest> sent) {
    PendingRequest request(FilterValuesRequest(WebParameter::ArIP, Token, category2->ID), std::move(sent));
    co_await request.Operation();
    WWWVerify(*request, "获取风格、色系、品牌、服务", [&](WebResponds result, const std::string&) {
        if (result == WebResponds::Success) {
            std::optional<Json> data = ReplyData(*request);
            if (data) {
                AppendFilterValues(*data, "listBrand", category2->BrandList);
                AppendFilterValues(*data, "listStyle", category2->StyleList);
                AppendFilterValues(*data, "listColor", category2->FurnitureColorList);
                AppendFilterValues(*data, "listService", category2->ServiceList);
            } else {
                result = WebResponds::Disconnect;
            }
        }
        // Reached on every result; after a failure the lists are passed as they stood before this
        // request.
        Call(callBack3, result, category2->ID, category2->BrandList, category2->StyleList,
             category2->FurnitureColorList, category2->ServiceList);
    });
}

// Filters left empty are dropped by GetWebRequest: with brandId "" and pageIndex "1" the query has
// PageIndex=1 but no BrandId. The page is handed to the callback and not stored in the manager.
Routine WWWManager::GetVRModelListByPage(std::string pCategoryId, std::string categoryId, std::string brandId,
                                         std::string styleId, std::string colorId, std::string serviceId,
                                         std::string pageIndex, std::string pageSize,
                                         GetModInfoCallBack callBack) {
    PendingRequest request(WebParameter::GetWebRequest(
        WebParameter::ArIP + "Api/VRModel/GetVRModelListByPage",
        {"PCategoryId", "CategoryId", "BrandId", "StyleId", "ColorId", "ServiceId", "PageIndex", "PageSize",
         "Token"},
        {pCategoryId, categoryId, brandId, styleId, colorId, serviceId, pageIndex, pageSize, Token}));
    co_await request.Operation();
    // Declared outside the lambda's success branch, so a failed request reports an empty list.
    std::vector<std::shared_ptr<ModelInfo>> models;
    WWWVerify(*request, "获取模型分类", [&](WebResponds result, const std::string&) {
        if (result == WebResponds::Success) {
            std::optional<Json> list = ReplyArray(*request, "Data");
            if (!list) result = WebResponds::Disconnect;
            for (const Json& item : list ? *list : Json::array()) {
                if (!item.is_object()) continue;
                models.push_back(ReplyRecords::PageModelFrom(item));
            }
        }
        Call(callBack, result, models);
    });
}

Routine WWWManager::GetVRModelListByID(std::string id, RespondsCallBack /*callBack: never called*/) {
    PendingRequest request(WebParameter::GetWebRequest(WebParameter::ArIP + "Api/VRModel/GetDetail",
                                                       {"Id", "Token"}, {id, Token}));
    co_await request.Operation();
    WWWVerify(*request, "获取模型分类", [&](WebResponds result, const std::string&) {
        if (result == WebResponds::Success) Debug::Log(request->Text());
    });
}

// The routine runs on the manager, and the returned handle lets the caller stop it early.
platform::RoutineHandle WWWManager::DownLoadAB(std::string url, DownLoadModelAssetCallBack callBack) {
    return StartRoutine(WebParameter::DownLoadAB(std::move(url), std::move(callBack)));
}

platform::RoutineHandle WWWManager::DownloadTexture2(std::string address, DownLoadTextureCallBack callBack) {
    return StartRoutine(WebParameter::DownLoadTexture(std::move(address), std::move(callBack)));
}

platform::RoutineHandle WWWManager::DownloadTexture(std::string address, GetTextureCallBack callBack) {
    return StartRoutine(downloadTexture(std::move(address), std::move(callBack)));
}

// Fetches the picture anew each time, without looking into WebParameter::TextureDict, and reports
// once at the end with no Loading steps. The log lines show the address as given, before blanks
// are replaced.
Routine WWWManager::downloadTexture(std::string ip, GetTextureCallBack callBack) {
    platform::HttpRequestSpec spec;
    spec.url = WebParameter::DownloadUrl(ip);
    PendingRequest request(std::move(spec));
    co_await request.Operation();
    if (request->StatusCode() != 200) {
        Call(callBack, WebResponds::Fail, nullptr);
        // The error text is preferred; without one the status is logged, for example "status 404"
        // followed by the address.
        Debug::Log((request->Error().empty() ? "status " + std::to_string(request->StatusCode())
                                             : request->Error()) +
                   "  url:" + ip);
        co_return;
    }
    platform::Result<platform::Picture> decoded = platform::PictureCodec::Decode(request->Bytes());
    if (!decoded) {
        // An error page or a broken file is no picture: the screen keeps what it shows.
        Call(callBack, WebResponds::Fail, nullptr);
        Debug::Log(decoded.Error() + "  url:" + ip);
        co_return;
    }
    // Shared as const, so several holders can use the one decoded picture and none can alter it.
    Call(callBack, WebResponds::Success,
         std::make_shared<const platform::Picture>(std::move(decoded).Value()));
}

}  // namespace furnish
