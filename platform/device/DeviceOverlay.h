#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/DeviceState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {

class DeviceService;
class GameObject;
class Image;
class Transform;

// Draws what the device service has open as widgets on a canvas above the app's: each dialog
// over a scrim that takes every touch beneath it (the dialogs are modal), the toast as a pill
// that lets touches through. Rebuilt after the frame's updates whenever the service's dialogs
// or toasts changed, so a dialog opened in one frame blocks touches from the next.
class DeviceOverlay : public Component {
public:
    // Above every canvas of the app.
    static constexpr int SortingOrder = 30000;

    // A new overlay root, surviving scene loads, drawing `service`'s state. The service owns
    // it and destroys it before it goes away itself.
    static DeviceOverlay* Create(DeviceService& service);

    void Update() override;
    void LateUpdate() override;

    // Lines a text takes at a size in a width, estimated (ideographs one em, the rest about half).
    static int EstimateLines(const std::string& text, float fontSize, float width);

private:
    void RebuildDialogs();
    void RebuildToast();
    void BuildDialog(Transform* parent, const DeviceDialogInfo& info);

    DeviceService* service_ = nullptr;
    Ref<GameObject> dialogs_;
    Ref<GameObject> toast_;
    std::vector<Ref<Image>> ringDots_;
    std::uint64_t dialogVersion_ = ~0ull;
    std::uint64_t toastVersion_ = ~0ull;
};

}  // namespace platform
