#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "service/ModelInfo.h"
#include "service/ModelTransformData.h"

namespace furnish {

// One model of a design plan and where each of its copies stands. A value: copies of it share
// the model record but not the list.
struct ProjectPlanData {
    std::shared_ptr<ModelInfo> Info;
    std::vector<ModelTransformData> TransformData;
};

// A design plan (方案) as the service keeps it. A list entry carries only its id; a plan read in
// full carries its name, creation time and models.
struct ProjectPlan {
    // A plan read from the service never makes the app place more pieces than this, nor show
    // more model buttons than MaxModels: the rest is refused with a debug line.
    static constexpr std::size_t MaxPieces = 1000;
    static constexpr std::size_t MaxModels = 200;

    std::string ID;
    std::string Name;        // "ProgramName"
    std::string CreateTime;  // "CreateTime", as the service wrote it
    std::vector<ProjectPlanData> DataList;

    ProjectPlan() = default;
    ProjectPlan(std::string id, std::string name, std::string createTime,
                std::vector<ProjectPlanData> dataList)
        : ID(std::move(id)),
          Name(std::move(name)),
          CreateTime(std::move(createTime)),
          DataList(std::move(dataList)) {}

    // Copies of every model together.
    std::size_t PieceCount() const {
        std::size_t count = 0;
        for (const ProjectPlanData& data : DataList)
            count += data.TransformData.size();
        return count;
    }
};

}  // namespace furnish
