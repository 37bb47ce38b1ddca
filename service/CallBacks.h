#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Picture.h"
#include "platform/engine/Ref.h"
#include "service/DownLoadResponds.h"
#include "service/WebResponds.h"

namespace platform {
class GameObject;
}

namespace furnish {

// Records of the service, defined with the operations that build them. Operations hand them to
// their callers as shared records: a screen keeps what it was given for as long as it needs it.
struct Category2;
struct Brand;
struct Style;
struct FurnitureColor;
struct Service;
struct ModelInfo;
struct ProjectPlan;
struct ShareInfo;

// The shapes through which service operations report. Each is called at most once per
// operation, on the main thread, with the outcome first.
using RespondsCallBack = std::function<void(WebResponds result, const std::string& log)>;
using GetTextCallBack = std::function<void(WebResponds result, const std::string& text)>;
using GetURLCallBack = std::function<void(WebResponds result, const std::string& url)>;
using GetTextureCallBack =
    std::function<void(WebResponds result, std::shared_ptr<const platform::Picture> picture)>;
using GetShareInfoCallBack = std::function<void(WebResponds result, std::shared_ptr<ShareInfo> info)>;
using GetCategoryLevel2CallBack = std::function<void(WebResponds result, const std::string& key,
                                                     const std::vector<std::shared_ptr<Category2>>& list)>;
using GetBaseDataCallBack = std::function<void(WebResponds result, const std::string& key,
                                               const std::vector<std::shared_ptr<Brand>>& brands,
                                               const std::vector<std::shared_ptr<Style>>& styles,
                                               const std::vector<std::shared_ptr<FurnitureColor>>& colors,
                                               const std::vector<std::shared_ptr<Service>>& services)>;
using GetModInfoCallBack =
    std::function<void(WebResponds result, const std::vector<std::shared_ptr<ModelInfo>>& models)>;
using GetProjectPlanCallBack = std::function<void(WebResponds result, std::shared_ptr<ProjectPlan> plan)>;
using GetProjectPlanListCallBack =
    std::function<void(WebResponds result, const std::vector<std::shared_ptr<ProjectPlan>>& plans)>;

// The shapes through which downloads and loads report: Loading once a frame while they run, then
// Success or Fail once. A model object is the template of a loaded model (see ModelTemplate):
// copy it to place the model; none when the bundle held no model.
using DownLoadTextureCallBack = std::function<void(DownLoadResponds responds, float progress,
                                                   std::shared_ptr<const platform::Picture> picture)>;
using DownLoadModelAssetCallBack =
    std::function<void(DownLoadResponds responds, float progress, platform::Ref<platform::GameObject> model,
                       const std::string& filePath, const std::string& fileName)>;

}  // namespace furnish
