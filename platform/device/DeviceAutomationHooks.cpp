/*
 * Adapts the device service to the interface the automation driver uses. Most calls translate the
 * service's types or its error strings, where an empty string means success; answering a pick also
 * checks the file before handing over its path.
 */
#include "platform/device/DeviceAutomationHooks.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/assets/PictureCodec.h"
#include "platform/device/DeviceService.h"

namespace platform {

std::vector<AutomationDialog> DeviceAutomationHooks::OpenDialogs() const {
    std::vector<AutomationDialog> out;
    for (const DeviceDialogInfo& d : service_.OpenDialogs())
        out.push_back({d.title, d.message, d.buttons});
    return out;
}

bool DeviceAutomationHooks::PressDialogButton(std::string_view label, std::string& error) {
    error = service_.PressButton(std::string(label));
    return error.empty();
}

std::vector<std::string> DeviceAutomationHooks::CurrentToasts() const {
    // The service reports at most one shown toast, so the list has one entry or none.
    std::vector<std::string> out;
    if (auto shown = service_.ShownToast()) out.push_back(shown->text);
    return out;
}

bool DeviceAutomationHooks::AnswerPick(const std::string& file, std::string& error) {
    if (!service_.PickOpen()) {
        error = "no camera or gallery request is open";
        return false;
    }
    std::filesystem::path path(file);
    std::error_code ec;
    // A relative name found in the pictures folder is taken from there; otherwise it is resolved
    // against the working directory.
    if (path.is_relative() && std::filesystem::is_regular_file(service_.picturesFolder() / path, ec))
        path = service_.picturesFolder() / path;
    std::array<std::uint8_t, 8> head{};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    // A file shorter than 8 bytes also sets the fail state, so only an empty read counts as
    // unreadable.
    if (!in && in.gcount() == 0) {
        error = "cannot read picture file \"" + file + "\"";
        return false;
    }
    if (!PictureCodec::LooksLikePicture(std::span(head.data(), size_t(in.gcount())))) {
        error = "\"" + file + "\" is not a PNG or JPEG file";
        return false;
    }
    error = service_.AnswerPick(path.string());
    return error.empty();
}

}  // namespace platform
