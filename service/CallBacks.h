#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Picture.h"
#include "service/WebResponds.h"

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

}  // namespace furnish
