/*
 * Passes a plan id or a picture path to the callback installed for it, or logs the request when
 * that callback is empty.
 */
#include "ui/ShareHooks.h"

#include "platform/engine/Debug.h"

namespace furnish {
namespace {

// Built on first use, so a setter called during another file's static initialisation still finds
// it constructed.
ShareHooks::PlanSharer& CurrentPlanSharer() {
    static ShareHooks::PlanSharer sharer;
    return sharer;
}

ShareHooks::ImageSharer& CurrentImageSharer() {
    static ShareHooks::ImageSharer sharer;
    return sharer;
}

}  // namespace

void ShareHooks::SharePlan(const std::string& programId) {
    if (auto& sharer = CurrentPlanSharer())
        sharer(programId);
    else
        platform::Debug::Log("分享方案 " + programId + "：no sharing installed");
}

void ShareHooks::ShareImage(const std::string& path) {
    if (auto& sharer = CurrentImageSharer())
        sharer(path);
    else
        platform::Debug::Log("分享图片 " + path + "：no sharing installed");
}

void ShareHooks::SetPlanSharer(PlanSharer sharer) {
    CurrentPlanSharer() = std::move(sharer);
}

void ShareHooks::SetImageSharer(ImageSharer sharer) {
    CurrentImageSharer() = std::move(sharer);
}

}  // namespace furnish
