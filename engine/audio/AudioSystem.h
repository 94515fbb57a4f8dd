#pragma once
// The scene's audio (frame step 7, order 400): the listener follows its object, every source's
// voices follow theirs and take the source's settings, clocks move on by unscaled time (sound
// does not stop for a paused game), and clips played at world points run out on their own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Voice.h"
#include "engine/core/Scene.h"

namespace sb {

class AudioClip;
class AudioSource;
class AudioListener;

// What one playing voice sounds like; with a device, read back from the device.
struct AudioVoiceState {
    const AudioSource* source = nullptr;  // null for a clip played at a world point
    bool oneShot = false;
    std::string clip;
    double time = 0;  // seconds into the clip
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    bool spatial = false;
    Vec3 position{0};  // world position of a spatial voice
    float minDistance = 1;
    float maxDistance = 500;
    bool onDevice = false;  // mixed by the sound device (false in silent mode)
};

class AudioSystem : public SceneSystem {
public:
    ~AudioSystem() override;
    void afterUpdate(float dt) override;
    void sceneUnloading() override;

    // Every voice playing now: sources in the order they were enabled (each one's clip, then its
    // one-shots), then the clips at world points.
    std::vector<AudioVoiceState> voices() const;
    // The listener the scene hears through: the one enabled last, or null.
    AudioListener* listener() const;

    // AudioSource::playClipAtPoint.
    void playAtPoint(const std::shared_ptr<AudioClip>& clip, const Vec3& position, float volume);

    // Sources and listeners register while they are enabled.
    void add(AudioSource* source);
    void remove(AudioSource* source);
    void add(AudioListener* listener);
    void remove(AudioListener* listener);

private:
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<Voice> pointVoices_;
};

}  // namespace sb
