/*
 * Keeps dialogs, toasts and the picture chooser in a shared DeviceState, which the overlay draws
 * from. Calls that open or close something change that state and bump its version, and callbacks
 * are posted to the main-thread queue instead of being run directly. FrameStep, registered as an
 * input-phase system, moves the toast queue on and handles Escape. An answered pick is decoded on
 * a worker thread that posts its result back, so the destructor joins those threads before
 * anything else.
 */
#include "platform/device/DeviceService.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "platform/assets/FileBytes.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Object.h"

namespace platform {
namespace {

// The service constructed last; the destructor clears it only if it still points to the one being
// destroyed, so an older service going away leaves a newer one in place.
DeviceService* current = nullptr;

constexpr int kThumbnailSize = 128;
// Every listed picture becomes a row of widgets in the overlay, so the list needs a bound.
constexpr size_t kMaxListedPictures = 500;
const char* const kCancelLabel = "取消";

// A variable set to an empty string counts as unset. If none helps, the relative "Pictures" is
// taken from the working directory.
std::filesystem::path DefaultPicturesFolder() {
    if (const char* env = std::getenv("FURNISH_PICTURES"); env && *env) return env;
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env) return env;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / "Pictures";
    return "Pictures";
}

bool HasPictureExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // Makes "IMG.JPG" match. The unsigned char parameter matters because tolower is undefined for
    // negative values, which bytes of non-ASCII names can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// Scales down, keeping the aspect ratio, so that the longer side is at most `maxSize`.
Result<Picture> FitWithin(Picture picture, int maxSize) {
    const int longer = std::max(picture.width, picture.height);
    // A limit of zero or less means no limit, and smaller pictures are never enlarged.
    if (maxSize <= 0 || longer <= maxSize) return picture;
    const double scale = double(maxSize) / double(longer);
    // Rounds to the nearest pixel: 4000x3000 with a limit of 1024 becomes 1024x768. The lower
    // bound of 1 matters for thin pictures, as 4000x10 with a limit of 128 would otherwise get
    // height 0.
    const int w = std::max(1, int(picture.width * scale + 0.5));
    const int h = std::max(1, int(picture.height * scale + 0.5));
    return PictureCodec::Resize(picture, std::min(w, maxSize), std::min(h, maxSize));
}

}  // namespace

DeviceService::DeviceService(Engine& engine, DeviceSettings settings)
    : engine_(engine), settings_(std::move(settings)), state_(std::make_shared<DeviceState>()) {
    if (settings_.picturesFolder.empty()) settings_.picturesFolder = DefaultPicturesFolder();
    state_->engine = &engine_;
    systemId_ = engine_.AddSystem(SystemPhase::Input, [this] { FrameStep(); });
    overlay_ = DeviceOverlay::Create(*this);
    current = this;
}

// The order matters. Decoder threads hold a raw pointer to the engine's queue, so they finish
// first. The system is removed before the overlay is destroyed, because FrameStep would make a new
// one. Clearing the engine turns Deliver into a no-op for spinner handles that still share the
// state.
DeviceService::~DeviceService() {
    WaitForDecoders();
    engine_.RemoveSystem(systemId_);
    if (overlay_) Object::DestroyImmediate(overlay_->gameObject());
    // Posted deliveries that have not run yet find the state gone and do nothing.
    state_->engine = nullptr;
    if (current == this) current = nullptr;
}

DeviceService* DeviceService::Current() {
    return current;
}

int DeviceService::ShowMessageDialog(MessageDialogOptions options) {
    DeviceState::Dialog dialog;
    dialog.info.kind = DeviceDialogKind::Message;
    dialog.info.title = std::move(options.title);
    dialog.info.message = std::move(options.message);
    dialog.info.theme = options.theme;
    // Labels and actions are appended in step, even when an action is empty, because PressButton
    // uses one index for both.
    for (DialogButton& b : options.buttons) {
        dialog.info.buttons.push_back(std::move(b.label));
        dialog.actions.push_back(std::move(b.action));
    }
    dialog.onDismiss = std::move(options.onDismiss);
    return state_->OpenDialog(std::move(dialog));
}

void DeviceService::ShowToast(std::string text, ToastLength length) {
    DeviceState::Toast toast;
    toast.info = {std::move(text), length};
    // Only a toast that finds the queue empty starts its time now; the others keep shownAt at -1
    // until FrameStep brings them to the front.
    if (state_->toasts.empty()) toast.shownAt = engine_.time().unscaledTime;
    state_->toasts.push_back(std::move(toast));
    ++state_->toastVersion;
}

std::shared_ptr<SpinnerDialog> DeviceService::CreateSpinner(std::string title, std::string message,
                                                            DialogTheme theme) {
    return std::make_shared<SpinnerDialog>(state_, std::move(title), std::move(message), theme);
}

void DeviceService::PickPicture(PickOptions options) {
    if (pick_) {
        // One chooser at a time, as the native picker is one activity.
        state_->Deliver([onError = options.onError] {
            if (onError) onError("a picture chooser is already open");
        });
        return;
    }
    OpenPick pick;
    // The folder is read once, on opening. These files and the dialog's buttons share their order,
    // so a button index is also a file index.
    pick.files = ListPictures();
    DeviceState::Dialog dialog;
    dialog.info.kind = DeviceDialogKind::PictureChooser;
    // A camera request opens the same chooser and differs only in its title.
    dialog.info.title = options.source == PictureSource::Camera ? "拍照" : "选择图片";
    dialog.info.message = pick.files.empty() ? "没有可选的图片：" + settings_.picturesFolder.string()
                                             : settings_.picturesFolder.string();
    for (const auto& file : pick.files)
        dialog.info.buttons.push_back(file.filename().string());
    // Cancel comes after the files, so its index equals the file count: 3 with three files, 0 in
    // an empty folder.
    dialog.info.buttons.push_back(kCancelLabel);
    dialog.info.theme = DialogTheme::Light;
    pick.options = std::move(options);
    pick.dialogId = state_->OpenDialog(std::move(dialog));
    pick_ = std::move(pick);
}

std::vector<std::filesystem::path> DeviceService::ListPictures() const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // The error_code overloads make a missing or unreadable folder give an empty list instead of
    // an exception. Subfolders are not searched.
    for (std::filesystem::directory_iterator it(settings_.picturesFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file(ec) && HasPictureExtension(it->path())) out.push_back(it->path());
    }
    // Directory order is unspecified, so sorting comes before the cut; which 500 remain then
    // depends only on their names.
    std::sort(out.begin(), out.end());
    if (out.size() > kMaxListedPictures) out.resize(kMaxListedPictures);
    return out;
}

std::vector<DeviceDialogInfo> DeviceService::OpenDialogs() const {
    std::vector<DeviceDialogInfo> out;
    for (const auto& d : state_->dialogs)
        out.push_back(d.info);
    return out;
}

std::vector<ToastInfo> DeviceService::Toasts() const {
    std::vector<ToastInfo> out;
    for (const auto& t : state_->toasts)
        out.push_back(t.info);
    return out;
}

std::optional<ToastInfo> DeviceService::ShownToast() const {
    if (state_->toasts.empty() || state_->toasts.front().shownAt < 0) return std::nullopt;
    return state_->toasts.front().info;
}

std::string DeviceService::PressButton(const std::string& label) {
    for (auto it = state_->dialogs.rbegin(); it != state_->dialogs.rend(); ++it) {
        // Spinners are passed over here. The first dialog with buttons settles the search, so a
        // matching label on a dialog beneath it is not pressed.
        if (it->info.buttons.empty()) continue;
        const auto& labels = it->info.buttons;
        auto found = std::find(labels.begin(), labels.end(), label);
        if (found == labels.end()) {
            std::string offered;
            for (const auto& l : labels)
                offered += (offered.empty() ? "\"" : ", \"") + l + "\"";
            return "the topmost dialog (\"" + it->info.message + "\") has no button \"" + label +
                   "\"; it offers " + offered;
        }
        return PressButton(it->info.id, int(found - labels.begin()));
    }
    return "no dialog with buttons is open";
}

std::string DeviceService::PressButton(int dialogId, int buttonIndex) {
    const DeviceState::Dialog* dialog = state_->FindDialog(dialogId);
    if (!dialog) return "no such dialog";
    if (buttonIndex < 0 || buttonIndex >= int(dialog->info.buttons.size())) return "no such button";
    // A chooser has labels but no actions, so it must be handled before the actions are indexed
    // below.
    if (pick_ && pick_->dialogId == dialogId) {
        if (buttonIndex >= int(pick_->files.size())) {
            DismissTopmost();  // the chooser is modal, so it is the topmost dialog
            return {};
        }
        return AnswerPick(pick_->files[buttonIndex].string());
    }
    // The entry is moved out before its action is queued, as closing erases it from the list and
    // leaves `dialog` dangling. The dismiss action does not run for a button press.
    DeviceState::Dialog closed;
    state_->CloseDialog(dialogId, &closed);
    state_->Deliver(std::move(closed.actions[buttonIndex]));
    return {};
}

bool DeviceService::DismissTopmost() {
    for (auto it = state_->dialogs.rbegin(); it != state_->dialogs.rend(); ++it) {
        // The back key does not close a spinner; the next dialog below it is tried.
        if (it->info.kind == DeviceDialogKind::Spinner) continue;
        const int id = it->info.id;
        DeviceState::Dialog closed;
        state_->CloseDialog(id, &closed);
        if (pick_ && pick_->dialogId == id) {
            state_->Deliver([onError = std::move(pick_->options.onError)] {
                if (onError) onError("cancelled");
            });
            pick_.reset();
        } else {
            state_->Deliver(std::move(closed.onDismiss));
        }
        return true;
    }
    return false;
}

bool DeviceService::PickOpen() const {
    return pick_.has_value();
}

// An empty return only means that the file exists and decoding has begun; a file that cannot be
// decoded is reported later through onError. On an error return the chooser stays open. The
// extension is not checked here.
std::string DeviceService::AnswerPick(const std::string& file) {
    if (!pick_) return "no picture chooser is open";
    std::filesystem::path path(file);
    std::error_code ec;
    if (path.is_relative()) {
        const auto inFolder = settings_.picturesFolder / path;
        if (std::filesystem::is_regular_file(inFolder, ec)) path = inFolder;
    }
    if (!std::filesystem::is_regular_file(path, ec)) return "no picture file \"" + file + "\"";
    state_->CloseDialog(pick_->dialogId);
    // The options are moved out before the reset destroys the pick that holds them.
    PickOptions options = std::move(pick_->options);
    pick_.reset();
    Decode(std::filesystem::absolute(path, ec), std::move(options));
    return {};
}

void DeviceService::Decode(std::filesystem::path path, PickOptions options) {
    // Joins threads that have finished since the last pick, so the list does not grow with every
    // picture.
    ReapDecoders();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The worker holds only a weak reference, so a pending result does not keep the state alive;
    // once the state is gone, neither callback runs.
    std::weak_ptr<DeviceState> weak = state_;
    const std::uint64_t maxBytes = settings_.maxPictureBytes;
    MainThreadQueue* queue = &engine_.mainThreadQueue();
    // Reading and decoding a photo takes long enough to drop frames, so it runs off the main
    // thread; the destructor joins it before the queue goes away.
    std::thread thread([weak, path, options = std::move(options), maxBytes, queue, done]() mutable {
        PickedPicture result;
        std::string error;
        auto bytes = ReadFileBytes(path.string(), maxBytes);
        if (!bytes) {
            error = bytes.Error();
        } else if (auto decoded = PictureCodec::Decode(bytes.Value()); !decoded) {
            error = decoded.Error();
        } else if (auto fitted = FitWithin(std::move(decoded).Value(), options.maxSize); !fitted) {
            error = fitted.Error();
        } else {
            result.picture = std::move(fitted).Value();
            if (options.generateThumbnails) {
                // A thumbnail that fails is simply left unset, and the pick still succeeds.
                if (auto thumb = FitWithin(result.picture, kThumbnailSize))
                    result.thumbnail = std::move(thumb).Value();
            }
            result.path = path.string();
            result.displayName = path.filename().string();
        }
        queue->Post([weak, options = std::move(options), result = std::move(result), error]() mutable {
            if (!weak.lock()) return;
            if (error.empty()) {
                if (options.onSuccess) options.onSuccess(std::move(result));
            } else if (options.onError) {
                options.onError(error);
            }
        });
        // Set after the post, so a thread seen as done has only to return and joining it hardly
        // blocks.
        done->store(true);
    });
    decoders_.push_back({std::move(thread), done});
}

void DeviceService::ReapDecoders() {
    std::erase_if(decoders_, [](Decoder& d) {
        if (!d.done->load()) return false;
        d.thread.join();
        return true;
    });
}

// Blocks the calling thread. Afterwards the results are in the queue, but their callbacks run only
// when the queue is next processed.
void DeviceService::WaitForDecoders() {
    for (Decoder& d : decoders_) {
        if (d.thread.joinable()) d.thread.join();
    }
    decoders_.clear();
}

void DeviceService::FrameStep() {
    // A new overlay has drawn no version yet, so it rebuilds everything that is open.
    if (!overlay_) overlay_ = DeviceOverlay::Create(*this);
    auto& toasts = state_->toasts;
    const double now = engine_.time().unscaledTime;
    // A 2 s toast shown at 10.0 goes in the first frame at or past 12.0, and the same pass stamps
    // the next one with that time. A newly stamped toast has age 0, so the loop stops there. The
    // 1e-9 absorbs rounding in the subtraction.
    while (!toasts.empty()) {
        auto& front = toasts.front();
        if (front.shownAt < 0) {
            front.shownAt = now;
            ++state_->toastVersion;
        }
        if (now - front.shownAt < ToastSeconds(front.info.length) - 1e-9) break;
        toasts.pop_front();
        ++state_->toastVersion;
    }
    if (Input::GetKeyDown(KeyCode::Escape)) DismissTopmost();
}

}  // namespace platform
