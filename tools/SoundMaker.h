#pragma once

#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace furnish::tools {

// Speaks a Mandarin line into a WAV file with espeak-ng's Mandarin voice "cmn-latn-pinyin" (the
// plain "cmn" voice reads its own pinyin out as English letters and digits). espeak-ng runs
// directly, never through a shell, and the text goes through a file, so nothing in it is read
// as an option. False with a reason.
bool SpeakToFile(std::string_view text, const std::string& wavPath, std::string& error);

// The exercise's effect sounds, synthesised (22050 Hz, mono): "ComponentDrop" a soft thud,
// "Click" a short tick, "Right" two rising tones, "Wrong" a low buzz. None for another name.
// `known` false (and an empty clip) for another name.
platform::AudioClip MakeEffect(std::string_view name, bool& known);

}  // namespace furnish::tools
