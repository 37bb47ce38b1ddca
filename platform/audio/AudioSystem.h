#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace platform {

class AudioSource;
class Engine;

// One clip played once: what, from where, and when. Times are the engine's (Time::timeAsDouble).
struct PlaybackRecord {
    uint64_t id = 0;
    std::string clip;
    std::string source;            // the playing object's path from its scene root
    std::optional<Vector3> point;  // a sound placed in the world (PlayClipAtPoint)
    double startTime = 0.0;
    std::optional<double> endTime;  // none while it plays
    bool stopped = false;           // cut short (Stop, a new Play, the source gone)
    float loudest = 0.0f;           // loudest sample it gave the mix, volume applied
};

// The sound of one engine: the voices that play, mixed once a frame (in the FrameEnd phase) into
// the device, and a record of every clip played. Sources reach it through Current(); with none,
// nothing plays. Made by the host (or a test) after the engine, destroyed before it.
class AudioSystem {
public:
    AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem* Current();

    AudioDevice& device() { return *device_; }

    // Oldest first; the oldest are dropped past a few thousand.
    const std::deque<PlaybackRecord>& records() const { return records_; }
    const PlaybackRecord* Record(uint64_t id) const;

    struct Playing {
        uint64_t record = 0;
        std::string clip;
        float volume = 0.0f;    // effective: the source's volume times the shot's scale
        float lastPeak = 0.0f;  // what it gave the last mix
    };
    std::vector<Playing> PlayingNow() const;

    // For AudioSource. The voice ends when the clip runs out or is stopped; returns its id
    // (that of its record).
    uint64_t StartVoice(AudioSource* source, std::shared_ptr<const AudioClip> clip, float volumeScale,
                        std::optional<Vector3> point);
    void StopVoice(uint64_t id);
    bool IsPlaying(uint64_t id) const;

private:
    struct Voice {
        uint64_t id = 0;
        Ref<AudioSource> source;
        std::shared_ptr<const AudioClip> clip;
        float volumeScale = 1.0f;
        double position = 0.0;  // in the clip's frames
        float lastPeak = 0.0f;
    };

    void Mix();
    void End(Voice& voice, bool stopped);
    PlaybackRecord* MutableRecord(uint64_t id);
    float VolumeOf(const Voice& voice) const;

    Engine& engine_;
    std::unique_ptr<AudioDevice> device_;
    int systemId_ = 0;
    std::vector<Voice> voices_;
    std::deque<PlaybackRecord> records_;
    uint64_t nextId_ = 1;
    std::vector<float> buffer_;
};

}  // namespace platform
