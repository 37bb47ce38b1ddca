/*
 * Connects the automation driver to the AR room's placement controller, SlamControl, which owns
 * the list of placed pieces. Nothing is stored here: both methods look the controller up afresh,
 * so one object can serve across scene loads. Listing copies each piece's model id and pose into
 * plain values, and placing goes through the controller's own spawning call.
 */
#include "desktop/ArSceneHooks.h"

#include "ar/SlamControl.h"
#include "catalogue/ARObjItem.h"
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

// Returns the reason on failure and the empty text on success. The caller gives x and z; the
// height is the floor's, so a floor must be active first.
std::string ArSceneHooks::Place(std::string_view modelId, float x, float z, float yaw) {
    SlamControl* control = SlamControl::Instance();
    if (!control) return "the AR room is not open";
    const platform::GameObject* floor = control->ARMovePlane.Get();
    if (!floor || !floor->ActiveInHierarchy()) return "no floor has been found yet";
    // The catalogue's record of the model, loaded by a tap on its item.
    std::shared_ptr<ModelInfo> info;
    // Tells the two failures apart: no item has this id, or one has it but its model is not
    // loaded.
    bool listed = false;
    for (const ARObjItem* item : platform::Object::FindObjectsOfType<ARObjItem>()) {
        if (!item->Info || item->Info->ID != modelId) continue;
        listed = true;
        if (item->Info->ARObject) info = item->Info;
    }
    if (!info)
        return listed ? "the model is not loaded yet (tap its catalogue item and wait for it)"
                      : "no catalogue item shows this model";
    platform::GameObject* piece =
        control->SetSpawnedObject(info->ARObject.Get(), info, {x, floor->transform()->position().y, z});
    // Checked before the turn below, which needs the new piece's transform.
    if (!piece) return "the model could not be copied";
    piece->transform()->SetEulerAngles({0.0f, yaw, 0.0f});
    return {};
}

}  // namespace furnish
