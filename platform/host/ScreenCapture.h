#pragma once

#include <functional>
#include <string>

#include "platform/base/Picture.h"

namespace platform {

// The screen of whichever host is running, for screenshots (the automation driver's
// "screenshot FILE", scripts, the app's own captures). A host with pixels installs itself as
// the source while it lives; without one (the no-GPU mode) capturing fails with a clear error.
// Call between frames or from an end-of-frame routine, on the main thread.
class ScreenCapture {
public:
    // Fills `picture` (RGB, 8 bits per channel, rows top to bottom) or sets `error`.
    using Source = std::function<bool(Picture& picture, std::string& error)>;

    // Returns a token for ClearSource, so that an older host going away leaves a newer one be.
    static int SetSource(Source source);
    static void ClearSource(int token);
    static bool Available();

    static bool Capture(Picture& picture, std::string& error);
    // Captures and writes a PNG file (through a temporary file, so a failed write leaves no
    // half-written picture behind).
    static bool CaptureToFile(const std::string& path, std::string& error);
};

}  // namespace platform
