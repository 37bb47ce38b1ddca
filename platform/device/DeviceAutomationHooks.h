#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/device/AutomationDeviceHooks.h"

namespace platform {

class DeviceService;

// The automation driver's view of the device stand-in: open dialogs, their buttons, toasts and
// the picture chooser. `service` must outlive the hooks.
class DeviceAutomationHooks : public AutomationDeviceHooks {
public:
    explicit DeviceAutomationHooks(DeviceService& service) : service_(service) {}

    std::vector<AutomationDialog> OpenDialogs() const override;
    bool PressDialogButton(std::string_view label, std::string& error) override;
    // Only the toast showing now: the others are still waiting their turn.
    std::vector<std::string> CurrentToasts() const override;
    // Refuses at once a file that is missing or does not start like a PNG or JPEG file.
    bool AnswerPick(const std::string& file, std::string& error) override;

private:
    DeviceService& service_;
};

}  // namespace platform
