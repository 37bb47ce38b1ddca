#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/device/DeviceTypes.h"

namespace platform {

class Engine;

// What the device stand-in has open, shared by the service, its spinner handles and the
// overlay that draws it. Main thread only.
struct DeviceState {
    struct Dialog {
        DeviceDialogInfo info;
        std::vector<std::function<void()>> actions;  // one per button
        std::function<void()> onDismiss;
    };
    struct Toast {
        ToastInfo info;
        double shownAt = -1.0;  // engine time when it appeared; < 0 while queued
    };

    Engine* engine = nullptr;
    std::vector<Dialog> dialogs;  // bottom to top
    std::deque<Toast> toasts;     // the front one is showing, the rest wait their turn
    // Bumped on every change the overlay must redraw, one count each for dialogs and toasts.
    std::uint64_t dialogVersion = 0;
    std::uint64_t toastVersion = 0;
    int nextDialogId = 1;

    int OpenDialog(Dialog dialog);
    // Closes the dialog and returns its entry; false when it is not open.
    bool CloseDialog(int id, Dialog* closed = nullptr);
    const Dialog* FindDialog(int id) const;
    // Runs `fn` on the main thread at the start of the next frame, never inside the caller.
    void Deliver(std::function<void()> fn) const;
};

}  // namespace platform
