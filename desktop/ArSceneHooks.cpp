#include "desktop/ArSceneHooks.h"

#include "ar/SlamControl.h"
#include "service/ModelInfo.h"

namespace furnish {

std::vector<platform::AutomationPiece> ArSceneHooks::Pieces() const {
    std::vector<platform::AutomationPiece> pieces;
    SlamControl* control = SlamControl::Instance();
    if (!control) return pieces;
    for (const auto& ref : control->arObjectList) {
        const ARObject* piece = ref.Get();
        if (!piece) continue;
        platform::AutomationPiece out;
        out.modelId = piece->Info ? piece->Info->ID : std::string();
        const platform::Vector3 p = piece->transform()->position();
        const platform::Vector3 r = piece->transform()->eulerAngles();
        out.position[0] = p.x, out.position[1] = p.y, out.position[2] = p.z;
        out.eulerAngles[0] = r.x, out.eulerAngles[1] = r.y, out.eulerAngles[2] = r.z;
        pieces.push_back(std::move(out));
    }
    return pieces;
}

}  // namespace furnish
