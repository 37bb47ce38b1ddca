#pragma once

#include <string>
#include <vector>

#include "platform/base/MeshData.h"
#include "platform/base/Result.h"
#include "tools/FurnitureSpec.h"

namespace furnish::tools {

// Procedural furniture, true to scale: the model stands on the floor (Y from 0 to the height),
// is centred on X and Z, fills exactly the catalogue's Size, and shows its front towards +Z
// (the engine's forward; backrests, headboards and shelf backs at -Z).
class FurnitureGenerator {
public:
    static const std::vector<std::string>& Kinds();
    static platform::Result<platform::ModelData> Build(const FurnitureSpec& spec);
};

}  // namespace furnish::tools
