/*
 * Produces the exercise's audio in two independent ways. SpeakToFile hands a line of text to the
 * espeak-ng process and waits for it to write the WAV file. MakeEffect builds short effects in
 * memory by adding decaying tones and filtered noise into one sample buffer, which is then moved
 * into the clip.
 */
#include "tools/SoundMaker.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

extern char** environ;

namespace furnish::tools {

namespace {

constexpr int kRate = 22050;
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// A tone with an attack of 5 ms and an exponential decay, added into `out` from `start`.
void AddTone(std::vector<float>& out, float start, float seconds, float hz, float level, float decay,
             bool square = false) {
    const size_t from = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(seconds * kRate);
    // The buffer only grows, and samples are added rather than replaced, so sounds may overlap. In
    // "Right" the second tone starts at 0.14 s, while the first lasts until 0.16 s.
    if (out.size() < from + count) out.resize(from + count, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float attack = std::min(t / 0.005f, 1.0f);
        // The last factor fades the final 10 ms in a straight line to zero; without it a tone
        // still sounding at its end would stop with a click.
        const float envelope = attack * std::exp(-decay * t) * std::min((seconds - t) / 0.01f, 1.0f);
        float wave = std::sin(kTau * hz * t);
        if (square) wave = wave >= 0 ? 0.6f : -0.6f;
        out[from + i] += wave * envelope * level;
    }
}

// A burst of noise (a fixed sequence, so the build is reproducible) fading over `seconds`.
void AddNoise(std::vector<float>& out, float seconds, float level) {
    uint32_t state = 12345u;
    const size_t count = static_cast<size_t>(seconds * kRate);
    if (out.size() < count) out.resize(count, 0.0f);
    float low = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits, 0 to 16777215, are mapped to the range from -1 up to just under 1. The
        // unsigned state wraps by definition.
        const float white = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        low += (white - low) * 0.15f;  // darker than white noise: a thud, not a hiss
        const float t = static_cast<float>(i) / kRate;
        // The decay time is a quarter of the length, so the level has fallen to about 2% (e^-4) at
        // the end.
        out[i] += low * level * std::exp(-t / (seconds * 0.25f));
    }
}

}  // namespace

bool SpeakToFile(std::string_view text, const std::string& wavPath, std::string& error) {
    const std::string textPath = wavPath + ".txt";
    {
        std::ofstream out(textPath, std::ios::binary | std::ios::trunc);
        out << text << "\n";
        // Flushed and checked before the process starts, so that it reads the complete text.
        if (!out.flush()) {
            error = "cannot write " + textPath;
            return false;
        }
    }
    std::vector<std::string> args = {"espeak-ng", "-v", "cmn-latn-pinyin", "-s", "150", "-w",
                                     wavPath,     "-f", textPath};
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn;
    // the list has to end with a null.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself instead of setting errno.
    if (spawned != 0) {
        std::filesystem::remove(textPath);
        error = spawned == ENOENT
                    ? "espeak-ng is not installed (Debian package espeak-ng, in scripts/packages.txt)"
                    : std::string("cannot run espeak-ng: ") + std::strerror(spawned);
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::filesystem::remove(textPath);
    // A process ended by a signal counts as failed, as does a non-zero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "espeak-ng failed on \"" + std::string(text) + "\"";
        return false;
    }
    return true;
}

platform::AudioClip MakeEffect(std::string_view name, bool& known) {
    std::vector<float> samples;
    known = true;
    if (name == "ComponentDrop") {
        AddTone(samples, 0.0f, 0.35f, 95.0f, 0.55f, 11.0f);
        AddTone(samples, 0.0f, 0.2f, 170.0f, 0.25f, 18.0f);
        AddNoise(samples, 0.12f, 0.5f);
    } else if (name == "Click") {
        AddTone(samples, 0.0f, 0.05f, 1800.0f, 0.5f, 90.0f);
    } else if (name == "Right") {
        AddTone(samples, 0.0f, 0.16f, 660.0f, 0.45f, 6.0f);
        AddTone(samples, 0.14f, 0.26f, 990.0f, 0.45f, 6.0f);
    } else if (name == "Wrong") {
        AddTone(samples, 0.0f, 0.4f, 170.0f, 0.4f, 4.0f, true);
    } else {
        known = false;
    }
    return platform::AudioClip(std::string(name), kRate, 1, std::move(samples));
}

}  // namespace furnish::tools
