#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An open message or spinner dialog as the automation driver sees it.
struct AutomationDialog {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // labels, left to right
};

// What the automation driver needs from the device service (dialogs, toasts, picture picking).
// The device service implements it and hands it to the driver; until then the driver's dialog,
// toast and pick commands fail with a message saying so.
class AutomationDeviceHooks {
public:
    virtual ~AutomationDeviceHooks() = default;
    // Open dialogs, the topmost last.
    virtual std::vector<AutomationDialog> OpenDialogs() const = 0;
    // Presses the button with this label on the topmost dialog; false with a reason otherwise.
    virtual bool PressDialogButton(std::string_view label, std::string& error) = 0;
    // Toasts on screen now, oldest first.
    virtual std::vector<std::string> CurrentToasts() const = 0;
    // Answers the open camera or gallery request with a picture file; false with a reason when
    // none is open or the file cannot be read.
    virtual bool AnswerPick(const std::string& file, std::string& error) = 0;
};

}  // namespace platform
