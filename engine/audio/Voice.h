#pragma once
// One sound being played: a source's clip, one of its one-shots, or a clip at a world point.
// A voice keeps its own clock (unscaled seconds times its pitch), which times it in silent mode
// and in runs with a fixed frame time; with a device it also drives one device source.
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"

namespace sb {

class AudioClip;
class AudioDevice;
struct AudioVoiceState;

struct VoiceSettings {
    float gain = 1;
    float pitch = 1;
    bool spatial = false;  // false: heard at the listener, unpositioned
    Vec3 position{0};      // world position of a spatial voice
    float minDistance = 1;
    float maxDistance = 500;
    bool loop = false;
};

class Voice {
public:
    // Starts playing the clip from its beginning in frame `frame`.
    Voice(AudioDevice* device, std::shared_ptr<AudioClip> clip, const VoiceSettings& settings, uint64_t frame);
    ~Voice();
    Voice(Voice&& other) noexcept;
    Voice& operator=(Voice&& other) noexcept;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Takes new settings; only what changed reaches the device.
    void apply(const VoiceSettings& settings);
    // Frame step 7: moves the clock on by dt unscaled seconds (not in the frame the voice
    // started) and ends a voice that has reached the end of its clip.
    void advance(double dt, uint64_t frame);
    void stop();

    bool playing() const;
    // Seconds into the clip.
    double time() const;
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    const VoiceSettings& settings() const { return settings_; }
    // What is being played; read back from the device when it has the voice.
    void describe(AudioVoiceState& out) const;

private:
    void release();
    void push(const VoiceSettings& s, bool all);

    AudioDevice* device_ = nullptr;
    uint32_t source_ = 0;  // device source; 0 when silent
    std::shared_ptr<AudioClip> clip_;
    VoiceSettings settings_;
    double time_ = 0;
    uint64_t startFrame_ = 0;
    bool playing_ = false;
};

}  // namespace sb
