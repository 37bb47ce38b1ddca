#pragma once

#include <string>

namespace platform {

// Process-wide settings the app and the host share.
class Application {
public:
    // Frames per second the host aims for; -1 leaves it to the host (60).
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // The host keeps the display awake while this is set.
    static bool screenNeverSleeps();
    static void SetScreenNeverSleeps(bool neverSleeps);
    // The app's data root: preferences live here, outside the persistent data folder.
    static const std::string& dataRoot();
    static void SetDataRoot(std::string path);
    // Downloaded models, the local model index and screenshots; emptied by cache clearing.
    // Defaults to dataRoot + "/persistent".
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // Asks the host to end the run after the current frame.
    static void Quit();
    static bool isQuitRequested();
};

}  // namespace platform
