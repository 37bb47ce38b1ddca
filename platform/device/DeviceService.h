#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/DeviceOverlay.h"
#include "platform/device/DeviceState.h"
#include "platform/device/DeviceTypes.h"
#include "platform/device/SpinnerDialog.h"

namespace platform {

class Engine;

struct DeviceSettings {
    // Where the desktop picture chooser looks for pictures; empty: $FURNISH_PICTURES, then
    // $XDG_PICTURES_DIR, then ~/Pictures.
    std::filesystem::path picturesFolder;
    // Files larger than this are refused before they are read.
    std::uint64_t maxPictureBytes = 64ull << 20;
};

// The phone's own interface, stood in for by dialogs, toasts, a spinner and a picture chooser
// that the overlay draws above the app's interface. One per engine, made by the host (or a test)
// after the engine and destroyed before it. Everything is called on the main thread; button
// actions, dismiss actions and pick results are delivered through the main-thread queue, so they
// run at the start of a later frame and never inside the call that caused them.
class DeviceService {
public:
    explicit DeviceService(Engine& engine, DeviceSettings settings = {});
    ~DeviceService();
    DeviceService(const DeviceService&) = delete;
    DeviceService& operator=(const DeviceService&) = delete;

    // The service of the running engine, or none.
    static DeviceService* Current();

    // A modal message dialog; returns its id. A button closes the dialog, then its action runs.
    int ShowMessageDialog(MessageDialogOptions options);
    // Toasts show one at a time, each for its length (2 s or 3.5 s), in the order asked for.
    void ShowToast(std::string text, ToastLength length);
    // A spinner dialog, not yet shown.
    std::shared_ptr<SpinnerDialog> CreateSpinner(std::string title, std::string message, DialogTheme theme);
    // Opens the picture chooser over the pictures folder; the result arrives through the
    // options' callbacks (onError also when the user cancels).
    void PickPicture(PickOptions options);

    // Open dialogs, bottom to top.
    std::vector<DeviceDialogInfo> OpenDialogs() const;
    // The toast showing now, if any, then those waiting.
    std::vector<ToastInfo> Toasts() const;
    std::optional<ToastInfo> ShownToast() const;
    // Presses the button with that label on the topmost dialog that has buttons. Empty on
    // success, otherwise what went wrong (naming what the dialog offers).
    std::string PressButton(const std::string& label);
    std::string PressButton(int dialogId, int buttonIndex);
    // Closes the topmost message dialog or chooser as the back key does; false when none is open.
    bool DismissTopmost();
    // Answers the open picture chooser with a file (absolute, or relative to the pictures folder
    // and then to the working directory). Empty on success, otherwise why not.
    std::string AnswerPick(const std::string& file);
    bool PickOpen() const;

    const std::filesystem::path& picturesFolder() const { return settings_.picturesFolder; }
    // The pictures the chooser offers: PNG and JPEG files of the folder, by name.
    std::vector<std::filesystem::path> ListPictures() const;

    const std::shared_ptr<DeviceState>& state() const { return state_; }
    // The widgets that draw the service (remade if something destroyed them).
    DeviceOverlay* overlay() const { return overlay_.Get(); }
    // Waits until every picture being decoded has been posted back (tests).
    void WaitForDecoders();

private:
    struct Decoder {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    struct OpenPick {
        int dialogId = 0;
        PickOptions options;
        std::vector<std::filesystem::path> files;
    };

    void FrameStep();
    void Decode(std::filesystem::path path, PickOptions options);
    void ReapDecoders();

    Engine& engine_;
    DeviceSettings settings_;
    std::shared_ptr<DeviceState> state_;
    std::optional<OpenPick> pick_;
    std::vector<Decoder> decoders_;
    int systemId_ = 0;
    Ref<DeviceOverlay> overlay_;
};

}  // namespace platform
