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

template <class CallBack, class... Args>
void Call(const CallBack& callBack, Args&&... args) {
    if (callBack) callBack(std::forward<Args>(args)...);
}

}  // namespace

void WWWManager::GetARData(RespondsCallBack callBack, GetCategoryLevel2CallBack callBack2,
                           GetBaseDataCallBack callBack3) {
    // The first level of an earlier load still in flight would add its categories to the new
    // tree: it is dropped. Its branches that are already on their way only fill their own records.
    treeLoad_.Stop();
    CategorieList.clear();
    treeLoad_ =
        StartRoutine(GetModelCategory(std::move(callBack), std::move(callBack2), std::move(callBack3)));
}

Routine WWWManager::GetModelCategory(RespondsCallBack callBack, GetCategoryLevel2CallBack callBack2,
                                     GetBaseDataCallBack callBack3) {
    PendingRequest request(WebParameter::GetWebRequest(WebParameter::ArIP + "Api/VRModel/GetVRModelCategory",
                                                       {"Token"}, {Token}));
    co_await request.Operation();
    WWWVerify(*request, "获取模型分类", [&](WebResponds result, const std::string&) {
        if (result != WebResponds::Success) return Call(callBack, result, std::string());
        std::optional<Json> list = ReplyArray(*request);
        if (!list) return Call(callBack, WebResponds::Disconnect, std::string());
        for (const Json& item : *list) {
            if (!item.is_object()) continue;
            auto category = RecordFrom<Category>(item, "CategoryName");
            CategorieList.push_back(category);
            StartRoutine(GetModelCategoryLevel2(category, callBack2, callBack3));
        }
        Call(callBack, WebResponds::Success, std::string());
    });
}

Routine WWWManager::GetModelCategoryLevel2(std::shared_ptr<Category> category,
                                           GetCategoryLevel2CallBack callBack2,
                                           GetBaseDataCallBack callBack3) {
    PendingRequest request(
        WebParameter::GetWebRequest(WebParameter::ArIP + "Api/VRModel/GetVRModelCategoryLevel2",
                                    {"Token", "CategoryId"}, {Token, category->ID}));
    co_await request.Operation();
    WWWVerify(*request, "获取品类", [&](WebResponds result, const std::string&) {
        if (result == WebResponds::Success) {
            std::optional<Json> list = ReplyArray(*request);
            if (!list) result = WebResponds::Disconnect;
            for (const Json& item : list ? *list : Json::array()) {
                if (!item.is_object()) continue;
                auto category2 = RecordFrom<Category2>(item, "CategoryName");
                category->Category2List.push_back(category2);
                StartRoutine(GetBaseData(category2, callBack3));
            }
        }
        Call(callBack2, result, category->ID, category->Category2List);
    });
}

Routine WWWManager::GetBaseData(std::shared_ptr<Category2> category2, GetBaseDataCallBack callBack3) {
    PendingRequest request(
        WebParameter::GetWebRequest(WebParameter::ArIP + "Api/BaseData/GetBaseDataByCategoryId",
                                    {"Token", "CategoryId"}, {Token, category2->ID}));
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
        Call(callBack3, result, category2->ID, category2->BrandList, category2->StyleList,
             category2->FurnitureColorList, category2->ServiceList);
    });
}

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

platform::RoutineHandle WWWManager::DownLoadAB(std::string url, DownLoadModelAssetCallBack callBack) {
    return StartRoutine(WebParameter::DownLoadAB(std::move(url), std::move(callBack)));
}

platform::RoutineHandle WWWManager::DownloadTexture2(std::string address, DownLoadTextureCallBack callBack) {
    return StartRoutine(WebParameter::DownLoadTexture(std::move(address), std::move(callBack)));
}

platform::RoutineHandle WWWManager::DownloadTexture(std::string address, GetTextureCallBack callBack) {
    return StartRoutine(downloadTexture(std::move(address), std::move(callBack)));
}

Routine WWWManager::downloadTexture(std::string ip, GetTextureCallBack callBack) {
    platform::HttpRequestSpec spec;
    spec.url = WebParameter::DownloadUrl(ip);
    PendingRequest request(std::move(spec));
    co_await request.Operation();
    if (request->StatusCode() != 200) {
        Call(callBack, WebResponds::Fail, nullptr);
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
    Call(callBack, WebResponds::Success,
         std::make_shared<const platform::Picture>(std::move(decoded).Value()));
}

}  // namespace furnish
