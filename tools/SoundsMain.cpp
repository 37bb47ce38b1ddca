// furnish-sounds: makes the demo exercise's narration (espeak-ng, Mandarin) and effect clips and
// the clips.json that names them. Run by the build; `furnish-sounds -o DIR [--quiet]`.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/WavCodec.h"
#include "tools/SoundMaker.h"
#include "training/ExerciseSounds.h"

namespace {

// Returns the exit code, so main can report and leave in one statement. Code 1 means the work
// failed; wrong arguments give 2.
int Fail(const std::string& message) {
    std::fprintf(stderr, "furnish-sounds: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        // A trailing -o without a folder does not match here and ends in the usage message.
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            outDir = argv[++i];
        } else if (std::strcmp(argv[i], "--quiet") == 0) {
            quiet = true;
        } else {
            std::fprintf(stderr, "usage: furnish-sounds -o DIR [--quiet]\n");
            return 2;
        }
    }
    if (outDir.empty()) return Fail("no output folder (-o DIR)");
    std::error_code code;
    std::filesystem::create_directories(outDir, code);
    if (code) return Fail("cannot make " + outDir + ": " + code.message());

    // The folder is the tool's own: clips of lines no longer in the list go.
    for (const auto& entry : std::filesystem::directory_iterator(outDir, code))
        if (entry.path().extension() == ".wav") std::filesystem::remove(entry.path(), code);

    nlohmann::ordered_json manifest;
    // Created as an array up front, so that the manifest has a list even if nothing is added. The
    // ordered type keeps "name" before "file" in the output.
    manifest["clips"] = nlohmann::ordered_json::array();
    std::string error;
    for (const furnish::NarrationLine& line : furnish::ExerciseSounds::BookcaseNarration()) {
        const std::string file = std::string(line.file) + ".wav";
        if (!furnish::tools::SpeakToFile(line.text, outDir + "/" + file, error)) return Fail(error);
        // Read back, so that a broken voice fails the build rather than the exercise.
        if (!platform::WavCodec::LoadFile(outDir + "/" + file, std::string(line.text), error))
            return Fail(error);
        // A narration clip is named by its spoken text, not by its file, so changing the wording
        // also changes the name in the manifest.
        manifest["clips"].push_back({{"name", line.text}, {"file", file}});
        if (!quiet) std::printf("%s  %s\n", file.c_str(), std::string(line.text).c_str());
    }
    for (std::string_view name : furnish::ExerciseSounds::Effects()) {
        bool known = false;
        platform::AudioClip clip = furnish::tools::MakeEffect(name, known);
        // The list of effects and the recipes in MakeEffect must agree; an effect added only to
        // the list stops the build here.
        if (!known) return Fail("no recipe for the effect " + std::string(name));
        const std::string file = "effect-" + std::string(name) + ".wav";
        if (!platform::WavCodec::WriteFile(outDir + "/" + file, clip, error)) return Fail(error);
        manifest["clips"].push_back({{"name", name}, {"file", file}});
        if (!quiet) std::printf("%s\n", file.c_str());
    }
    const std::string manifestPath = outDir + "/clips.json";
    // The manifest is written last, under a temporary name, and renamed once complete. A failed
    // write therefore returns before clips.json is touched, and a reader does not find a
    // half-written one.
    std::ofstream out(manifestPath + ".part", std::ios::trunc);
    out << manifest.dump(2) << "\n";
    // Flushing brings buffered write errors to light before the rename.
    if (!out.flush()) return Fail("cannot write " + manifestPath);
    out.close();
    std::filesystem::rename(manifestPath + ".part", manifestPath, code);
    if (code) return Fail("cannot write " + manifestPath + ": " + code.message());
    return 0;
}
