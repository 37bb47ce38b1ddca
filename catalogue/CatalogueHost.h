#pragma once

#include <memory>

#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "service/ModelInfo.h"

namespace furnish {

class ARObjItem;

// What the catalogue needs from the panel that holds it (the game panel of the AR scene), which
// implements this beside its panel base. The catalogue sits below the AR scene in the build, so
// it reaches the panel and the placement controller only through here.
class CatalogueHost {
public:
    // Adds an item whose model is now on the device to the panel's list of them.
    virtual void AddUsedObjItem(ARObjItem* item) = 0;
    // Closes the catalogue window and brings the toolbar back.
    virtual void HideEquListWindow() = 0;
    // The routine that places `info`'s downloaded model, at the current spawn point when
    // `startPoint` is (0, 0, 0). The caller starts it on its own object.
    virtual platform::Routine LoadARContent(std::shared_ptr<ModelInfo> info,
                                            platform::Vector3 startPoint) = 0;

protected:
    ~CatalogueHost() = default;
};

}  // namespace furnish
