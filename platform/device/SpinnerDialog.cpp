#include "platform/device/SpinnerDialog.h"

#include "platform/device/DeviceState.h"

namespace platform {

SpinnerDialog::SpinnerDialog(std::weak_ptr<DeviceState> state, std::string title, std::string message,
                             DialogTheme theme)
    : state_(std::move(state)), title_(std::move(title)), message_(std::move(message)), theme_(theme) {}

// A dropped handle leaves its spinner up, as a native dialog whose reference is lost stays on
// screen; the app dismisses through the handle it keeps.
SpinnerDialog::~SpinnerDialog() = default;

void SpinnerDialog::Show() {
    auto state = state_.lock();
    if (!state || (dialogId_ != 0 && state->FindDialog(dialogId_))) return;
    DeviceState::Dialog dialog;
    dialog.info.kind = DeviceDialogKind::Spinner;
    dialog.info.title = title_;
    dialog.info.message = message_;
    dialog.info.theme = theme_;
    dialogId_ = state->OpenDialog(std::move(dialog));
}

void SpinnerDialog::Dismiss() {
    auto state = state_.lock();
    if (state && dialogId_ != 0) state->CloseDialog(dialogId_);
    dialogId_ = 0;
}

bool SpinnerDialog::IsShowing() const {
    auto state = state_.lock();
    return state && dialogId_ != 0 && state->FindDialog(dialogId_) != nullptr;
}

}  // namespace platform
