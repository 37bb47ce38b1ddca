/*
 * Appends a copy to the row's list and takes the shown count from that list.
 */
#include "plans/ProjectPlanItem.h"

#include <string>

namespace furnish {

void ProjectPlanItem::AddCopy(const ModelTransformData& copy) {
    ModelData.TransformData.push_back(copy);
    if (NumText) NumText->SetText("数量: x" + std::to_string(ModelData.TransformData.size()));
}

}  // namespace furnish
