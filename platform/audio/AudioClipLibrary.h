#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform {

// A folder of WAV clips named by a manifest, clips.json:
//   {"clips": [{"name": "ComponentDrop", "file": "effect-component-drop.wav"}, ...]}
// Names are what the app asks for (a narration clip is named by its own text); files are plain
// names inside the manifest's folder.
class AudioClipLibrary {
public:
    // Loads every clip listed, in order. False with a reason at the first one that fails to
    // load (those before it stay loaded).
    bool LoadManifest(const std::string& path, std::string& error);

    std::shared_ptr<const AudioClip> Find(std::string_view name) const;
    const std::vector<std::shared_ptr<const AudioClip>>& clips() const { return clips_; }

private:
    std::vector<std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace platform
