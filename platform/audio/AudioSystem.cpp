/*
 * Turns requests to play clips into voices and mixes those voices into the device at the end of
 * each frame. StartVoice creates a voice and a record under the same id; Mix resamples, scales and
 * sums the voices, and a voice that ends leaves its record behind with an end time. Records
 * outlive voices but are capped, so a voice can also outlive its record, and code that looks one
 * up must accept null.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace platform {

namespace {

AudioSystem* current = nullptr;
constexpr size_t kMaxRecords = 4096;

std::string PathOf(const GameObject* go) {
    std::string path = go->name;
    for (const Transform* t = go->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device)
    : engine_(engine), device_(std::move(device)) {
    // The callback captures this object, so the destructor has to unregister it before the members
    // go away.
    systemId_ = engine_.AddSystem(SystemPhase::FrameEnd, [this] { Mix(); });
    current = this;
}

AudioSystem::~AudioSystem() {
    engine_.RemoveSystem(systemId_);
    // A system made later may already have taken over as current; it must stay in place.
    if (current == this) current = nullptr;
}

AudioSystem* AudioSystem::Current() {
    return current;
}

// Finds a record without searching: ids are handed out consecutively and records leave only from
// the front, so the distance from the first id is the index. With a front id of 905, id 910 is at
// index 5. Unknown or dropped ids give null.
const PlaybackRecord* AudioSystem::Record(uint64_t id) const {
    if (records_.empty() || id < records_.front().id || id > records_.back().id) return nullptr;
    return &records_[id - records_.front().id];
}

PlaybackRecord* AudioSystem::MutableRecord(uint64_t id) {
    return const_cast<PlaybackRecord*>(Record(id));
}

std::vector<AudioSystem::Playing> AudioSystem::PlayingNow() const {
    std::vector<Playing> out;
    for (const Voice& voice : voices_) {
        const PlaybackRecord* record = Record(voice.id);
        out.push_back(
            {voice.id, record ? record->clip : voice.clip->name(), VolumeOf(voice), voice.lastPeak});
    }
    return out;
}

// Registers the clip as playing from its first frame; the sound itself is first produced by the
// next Mix. The clip must not be null, since its name is read at once. The voice shares ownership
// of it, so the samples stay alive while it plays.
uint64_t AudioSystem::StartVoice(AudioSource* source, std::shared_ptr<const AudioClip> clip,
                                 float volumeScale, std::optional<Vector3> point) {
    PlaybackRecord record;
    record.id = nextId_++;
    record.clip = clip->name();
    record.source = source ? PathOf(source->gameObject()) : "";
    record.point = point;
    record.startTime = Time::timeAsDouble();
    records_.push_back(std::move(record));
    // Dropping the front never touches the record just added, so back() below is still the new
    // one.
    if (records_.size() > kMaxRecords) records_.pop_front();
    Voice voice;
    voice.id = records_.back().id;
    voice.source = source;
    voice.clip = std::move(clip);
    voice.volumeScale = volumeScale;
    voices_.push_back(std::move(voice));
    return voices_.back().id;
}

void AudioSystem::StopVoice(uint64_t id) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    if (it == voices_.end()) return;
    End(*it, true);
    voices_.erase(it);
}

bool AudioSystem::IsPlaying(uint64_t id) const {
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

void AudioSystem::End(Voice& voice, bool stopped) {
    if (PlaybackRecord* record = MutableRecord(voice.id)) {
        record->endTime = Time::timeAsDouble();
        record->stopped = stopped;
    }
}

// Read afresh in every mix rather than stored, and 0 once the source is gone. A volume of 0.5 with
// a scale of 3 gives 1.5, held to 1.
float AudioSystem::VolumeOf(const Voice& voice) const {
    const AudioSource* source = voice.source;
    float volume = source ? source->volume : 0.0f;
    return std::clamp(volume * voice.volumeScale, 0.0f, 1.0f);
}

void AudioSystem::Mix() {
    // Called exactly once per mix, because a device such as SilentAudioDevice advances its clock
    // with each call.
    const int64_t frames = device_->FramesWanted(Time::deltaTime());
    // A source destroyed without being disabled first (an immediate destroy) leaves its voice.
    std::erase_if(voices_, [this](Voice& v) {
        if (v.source) return false;
        End(v, true);
        return true;
    });
    if (frames <= 0) return;
    const int rate = device_->sampleRate();
    constexpr int channels = AudioDevice::kChannels;
    // Starts from silence, as each voice adds its samples to what is there.
    buffer_.assign(static_cast<size_t>(frames * channels), 0.0f);
    for (Voice& voice : voices_) {
        const AudioClip& clip = *voice.clip;
        const float volume = VolumeOf(voice);
        // Clip frames to advance per output frame. A 24000 Hz clip on a 48000 Hz device steps by
        // 0.5, so output frame 3 reads at 1.5, halfway between clip frames 1 and 2.
        const double step = static_cast<double>(clip.frequency()) / rate;
        const int64_t last = clip.samples() - 1;
        const int clipChannels = clip.channels();
        const float* data = clip.data().data();
        float peak = 0.0f;
        int64_t i = 0;
        for (; i < frames; ++i) {
            const double at = voice.position + static_cast<double>(i) * step;
            const int64_t index = static_cast<int64_t>(at);
            if (index > last) break;
            // The last frame has no successor and is blended with itself, which keeps the read
            // inside the data.
            const int64_t next = std::min(index + 1, last);
            const float t = static_cast<float>(at - static_cast<double>(index));
            for (int c = 0; c < channels; ++c) {
                // A mono clip feeds its one channel to every output channel; clip channels beyond
                // the device's count are not heard.
                const int from = std::min(c, clipChannels - 1);
                const float a = data[index * clipChannels + from];
                const float b = data[next * clipChannels + from];
                const float s = (a + (b - a) * t) * volume;
                buffer_[static_cast<size_t>(i * channels + c)] += s;
                peak = std::max(peak, std::fabs(s));
            }
        }
        // If the clip ran out, i is the first frame past its end, so the position reaches the
        // clip's length and the voice is removed below.
        voice.position += static_cast<double>(i) * step;
        voice.lastPeak = peak;
        if (PlaybackRecord* record = MutableRecord(voice.id))
            record->loudest = std::max(record->loudest, peak);
    }
    std::erase_if(voices_, [this](Voice& v) {
        if (static_cast<int64_t>(v.position) < v.clip->samples()) return false;
        End(v, false);
        return true;
    });
    // Clamped after summing: two voices at 0.8 add up to 1.6 and are cut to 1.
    for (float& s : buffer_)
        s = std::clamp(s, -1.0f, 1.0f);
    device_->Submit(buffer_);
}

}  // namespace platform
