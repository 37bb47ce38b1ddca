#pragma once

#include <memory>
#include <string>

#include "platform/device/DeviceTypes.h"

namespace platform {

struct DeviceState;

// A spinner progress dialog made by DeviceService::CreateSpinner: a title, a message and a turning
// ring over a scrim. Not shown until Show(); a dismissed spinner can be shown again. The handle
// outlives the service harmlessly: every call then does nothing.
class SpinnerDialog {
public:
    SpinnerDialog(std::weak_ptr<DeviceState> state, std::string title, std::string message,
                  DialogTheme theme);
    ~SpinnerDialog();
    SpinnerDialog(const SpinnerDialog&) = delete;
    SpinnerDialog& operator=(const SpinnerDialog&) = delete;

    void Show();
    void Dismiss();
    bool IsShowing() const;

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    DialogTheme theme() const { return theme_; }

private:
    std::weak_ptr<DeviceState> state_;
    std::string title_;
    std::string message_;
    DialogTheme theme_;
    int dialogId_ = 0;  // 0 while not shown
};

}  // namespace platform
