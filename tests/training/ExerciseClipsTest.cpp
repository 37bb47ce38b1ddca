#include <gtest/gtest.h>

#include <string>

#include "platform/audio/AudioClipLibrary.h"
#include "training/ExerciseSounds.h"

using namespace platform;

namespace furnish::testing {
namespace {

// The clips the build spoke and synthesised are real sound: each decodes, lasts about as long
// as its words take to say, and is no silence.
TEST(ExerciseClips, EveryNarrationLineAndEffectIsThereAndAudible) {
    AudioClipLibrary library;
    std::string error;
    ASSERT_TRUE(library.LoadManifest(std::string(FURNISH_SOUNDS_DIR) + "/clips.json", error)) << error;
    for (const NarrationLine& line : ExerciseSounds::BookcaseNarration()) {
        auto clip = library.Find(line.text);
        ASSERT_TRUE(clip) << line.file;
        // One syllable a character, about four a second at the speed asked for. A voice that
        // spells its pinyin out letter by letter takes half as long again.
        const float characters = static_cast<float>(line.text.size()) / 3.0f;  // UTF-8 ideographs
        EXPECT_GT(clip->length(), characters / 8.0f) << line.file;
        EXPECT_LT(clip->length(), characters / 3.0f + 0.5f) << line.file;
        EXPECT_GT(clip->Rms(), 0.02f) << line.file << " is (nearly) silent";
        EXPECT_GT(clip->Peak(), 0.2f) << line.file;
    }
    for (std::string_view name : ExerciseSounds::Effects()) {
        auto clip = library.Find(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->length(), 0.02f) << name;
        EXPECT_LT(clip->length(), 1.0f) << name << ": effects are short";
        EXPECT_GT(clip->Rms(), 0.02f) << name;
    }
}

}  // namespace
}  // namespace furnish::testing
