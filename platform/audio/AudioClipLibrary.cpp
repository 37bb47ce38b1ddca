/*
 * Reads a JSON clip list, decodes each listed WAV through WavCodec and keeps the clips in one
 * vector that Find searches in order. Clips are shared, so a holder keeps its clip alive
 * independently of the library.
 */
#include "platform/audio/AudioClipLibrary.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/audio/WavCodec.h"

namespace platform {

bool AudioClipLibrary::LoadManifest(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the clip list " + path;
        return false;
    }
    // With exceptions turned off, a syntax error yields a discarded value, which the next test
    // turns into an ordinary error.
    nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("clips") ||
        !manifest["clips"].is_array()) {
        error = path + ": not a clip list ({\"clips\": [...]})";
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const auto& entry : manifest["clips"]) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            !entry.contains("file") || !entry["file"].is_string()) {
            error = path + ": a clip without a name or a file";
            return false;
        }
        const std::string name = entry["name"].get<std::string>();
        const std::string file = entry["file"].get<std::string>();
        if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..") {
            error = path + ": the clip file '" + file + "' is not a plain file name";
            return false;
        }
        // Clips from earlier LoadManifest calls count as well, so loading the same list twice
        // fails at its first clip.
        if (Find(name)) {
            error = path + ": two clips named '" + name + "'";
            return false;
        }
        // LoadFile receives `error` to fill in, so a null result is passed on without a new
        // message.
        auto clip = WavCodec::LoadFile((folder / file).string(), name, error);
        if (!clip) return false;
        clips_.push_back(std::move(clip));
    }
    return true;
}

std::shared_ptr<const AudioClip> AudioClipLibrary::Find(std::string_view name) const {
    for (const auto& clip : clips_)
        if (clip->name() == name) return clip;
    return nullptr;
}

}  // namespace platform
