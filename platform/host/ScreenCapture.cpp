/*
 * Keeps one process-wide source of pixels and routes captures to it. SetSource replaces whatever
 * was installed and hands out a token for removing it; CaptureToFile gets its picture through
 * Capture, encodes it as PNG and renames the finished file into place. Nothing here locks, so the
 * calls belong on one thread.
 */
#include "platform/host/ScreenCapture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/assets/PictureCodec.h"

namespace platform {

namespace {

struct Installed {
    ScreenCapture::Source source;
    int token = 0;
};

Installed& Current() {
    static Installed installed;
    return installed;
}

int nextToken = 1;

}  // namespace

int ScreenCapture::SetSource(Source source) {
    Current() = {std::move(source), nextToken};
    return nextToken++;
}

void ScreenCapture::ClearSource(int token) {
    // If a second host has taken over with token 2, the first one's ClearSource(1) no longer
    // matches and does nothing.
    if (Current().token == token) Current() = {};
}

bool ScreenCapture::Available() {
    return static_cast<bool>(Current().source);
}

bool ScreenCapture::Capture(Picture& picture, std::string& error) {
    if (!Current().source) {
        error = "there is no screen to capture: the host runs without a GPU (--no-gpu)";
        return false;
    }
    return Current().source(picture, error);
}

bool ScreenCapture::CaptureToFile(const std::string& path, std::string& error) {
    Picture picture;
    if (!Capture(picture, error)) return false;
    auto png = PictureCodec::EncodePng(picture);
    if (!png.Ok()) {
        error = "cannot encode the screenshot: " + png.Error();
        return false;
    }
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.Value().data()),
                  static_cast<std::streamsize>(png.Value().size()));
        // Closing flushes the buffer, so the test below also sees a write that fails only then, as
        // on a full disk.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            error = "cannot write the screenshot to '" + path + "'";
            return false;
        }
    }
    std::error_code ec;
    // The picture appears under its real name only once it is complete.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::remove(temporary.c_str());
        error = "cannot write the screenshot to '" + path + "': " + ec.message();
        return false;
    }
    return true;
}

}  // namespace platform
