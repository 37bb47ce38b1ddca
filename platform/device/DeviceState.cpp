/*
 * Holds the lists of open dialogs and queued toasts, and posts callbacks to the engine's queue.
 * Opening or closing a dialog bumps dialogVersion, which tells the overlay to redraw.
 */
#include "platform/device/DeviceState.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace platform {

// Any id already in `info` is overwritten. Ids count upwards and are not reused, so a stale one
// finds nothing.
int DeviceState::OpenDialog(Dialog dialog) {
    dialog.info.id = nextDialogId++;
    const int id = dialog.info.id;
    dialogs.push_back(std::move(dialog));
    ++dialogVersion;
    return id;
}

bool DeviceState::CloseDialog(int id, Dialog* closed) {
    auto it = std::find_if(dialogs.begin(), dialogs.end(), [id](const Dialog& d) { return d.info.id == id; });
    if (it == dialogs.end()) return false;
    if (closed) *closed = std::move(*it);
    dialogs.erase(it);
    ++dialogVersion;
    return true;
}

const DeviceState::Dialog* DeviceState::FindDialog(int id) const {
    for (const Dialog& d : dialogs) {
        if (d.info.id == id) return &d;
    }
    return nullptr;
}

void DeviceState::Deliver(std::function<void()> fn) const {
    if (fn && engine) engine->mainThreadQueue().Post(std::move(fn));
}

}  // namespace platform
