#pragma once
// The sound device (engine-wide, order 100): OpenAL Soft's default device with one context,
// the listener's pose, the master gain, the clips' buffers and a pool of device sources.
//
// Without a device (none found, or STILLBREATH_AUDIO=off in the environment) the game runs
// silently: every source keeps the same states, timed by its own clock. With a device in a run
// on real time, playing states come from the device; in a run with a fixed frame time (tests,
// scripted runs) they come from the same clock as in silent mode, so a run reproduces exactly.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineCore.h"
#include "engine/core/Math.h"

namespace sb {

class AudioClip;

class AudioDevice : public EngineSystem {
public:
    AudioDevice();
    ~AudioDevice() override;

    // The running engine's device, or null without an engine.
    static AudioDevice* current();

    // False in silent mode.
    bool isOpen() const { return device_ != nullptr; }
    const std::string& deviceName() const { return deviceName_; }
    // True when playing states and times are read from the device rather than the voices' clocks.
    bool reportsDeviceState() const;

    // The gain applied to everything heard (the mixer's "MasterVolume").
    float masterGain() const;
    void setMasterGain(float gain);

    // Where the sound is heard from, in world space (+X right, +Y up, +Z forward).
    void setListener(const Vec3& position, const Quat& rotation);
    Vec3 listenerPosition() const;
    Vec3 listenerForward() const;

    // For the voices of sources: a device source (0 when none is left) and a clip's buffer
    // (0 when the device refused it). Both are 0 in silent mode.
    uint32_t acquireSource();
    void releaseSource(uint32_t source);
    uint32_t bufferFor(const std::shared_ptr<AudioClip>& clip);
    // Whether the device can position stereo clips (they are heard unpositioned otherwise).
    bool canSpatializeStereo() const { return spatializeStereo_; }

    // Frees the buffers of clips that nothing holds any more.
    void sceneLoaded(Scene&) override;

private:
    void close();
    void freeUnusedBuffers();

    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    std::string deviceName_;
    bool spatializeStereo_ = false;
    bool warnedNoSources_ = false;
    float masterGain_ = 1;
    Vec3 listenerPosition_{0};
    Quat listenerRotation_{1, 0, 0, 0};
    std::vector<uint32_t> sources_;      // every source made
    std::vector<uint32_t> freeSources_;  // those not playing a voice
    struct Buffer {
        std::weak_ptr<AudioClip> clip;
        uint32_t name = 0;
    };
    std::unordered_map<const AudioClip*, Buffer> buffers_;
};

}  // namespace sb
