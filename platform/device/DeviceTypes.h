#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Picture.h"

namespace platform {

// The look of a device dialog; the app always asks for Light.
enum class DialogTheme { Default, Light, Dark };

enum class ToastLength { Short, Long };

// How long a toast stays up, in seconds.
constexpr float ToastSeconds(ToastLength length) {
    return length == ToastLength::Short ? 2.0f : 3.5f;
}

struct DialogButton {
    std::string label;
    std::function<void()> action;  // may be empty: the button only closes the dialog
};

struct MessageDialogOptions {
    std::string title;
    std::string message;
    // In the order they are laid out, left to right: a two-button dialog passes the negative
    // button first and the positive one last.
    std::vector<DialogButton> buttons;
    // Run when the dialog is closed without a button (the back key).
    std::function<void()> onDismiss;
    DialogTheme theme = DialogTheme::Default;
};

enum class DeviceDialogKind { Message, Spinner, PictureChooser };

// What an open dialog shows, for the overlay and the automation driver.
struct DeviceDialogInfo {
    int id = 0;
    DeviceDialogKind kind = DeviceDialogKind::Message;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // labels, left to right
    DialogTheme theme = DialogTheme::Default;
};

struct ToastInfo {
    std::string text;
    ToastLength length = ToastLength::Short;
};

enum class PictureSource { Camera, Gallery };

// A picked or captured picture: the decoded result (already scaled to the requested size), the
// file it came from and the name to show for it.
struct PickedPicture {
    Picture picture;
    Picture thumbnail;  // empty unless thumbnails were asked for
    std::string path;
    std::string displayName;
};

struct PickOptions {
    PictureSource source = PictureSource::Gallery;
    // The longer side of the result is scaled down to at most this many pixels; 0 keeps the
    // picture's own size. The native service offers 0, 256, 512, 1024 and 2048.
    int maxSize = 0;
    bool generateThumbnails = false;
    std::function<void(PickedPicture)> onSuccess;
    std::function<void(const std::string& error)> onError;
};

}  // namespace platform
