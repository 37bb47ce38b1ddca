#pragma once

#include <functional>
#include <string>

namespace furnish {

// Where the screens below the sharing screens send what the user shares: a plan card's share
// button its plan's id, the toolbar's screenshot button the picture file. The sharing screens
// install themselves at start; until then a share only writes a debug line.
class ShareHooks {
public:
    using PlanSharer = std::function<void(const std::string& programId)>;
    using ImageSharer = std::function<void(const std::string& path)>;

    static void SharePlan(const std::string& programId);
    static void ShareImage(const std::string& path);
    // None: back to sharing nothing.
    static void SetPlanSharer(PlanSharer sharer);
    static void SetImageSharer(ImageSharer sharer);
};

}  // namespace furnish
