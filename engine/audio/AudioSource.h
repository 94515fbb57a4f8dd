#pragma once
// AudioSource ("AudioSource"): plays clips from its object. Its fields are plain settings that
// take effect at once on play() and playOneShot(), and on what is already playing at frame
// step 7, where the source also follows its object.
//
//   - play() starts `clip` from its beginning (again, when it is already playing); isPlaying()
//     and time() tell about that clip. Giving the source another `clip` stops it.
//   - playOneShot(clip, scale) plays a clip over whatever plays, without touching `clip`; it
//     goes through the source, so the source's volume (times the scale), pitch and place apply.
//   - stop() silences the source: its clip and its one-shots.
//   - A source that is switched off, or whose object goes inactive, stops and cannot play.
//   - spatialBlend below 0.5 plays at the listener (2D); from 0.5 on, in the world (3D), with
//     linear fall-off from full volume at minDistance to silence at maxDistance.
//   - Playing states follow the clip's length and the pitch, in unscaled time.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Voice.h"
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

struct AudioVoiceState;

class AudioSource : public Behaviour {
public:
    Asset<AudioClip> clip;
    float volume = 1;         // 0..1
    float pitch = 1;          // playback speed; 0 holds the sound where it is
    bool loop = false;
    bool playOnStart = true;  // plays `clip` when the component starts
    float spatialBlend = 0;   // 0: 2D, 1: 3D
    float minDistance = 1;
    float maxDistance = 500;

    AudioSource();
    ~AudioSource() override;

    void play();
    void stop();
    bool isPlaying() const;
    void playOneShot(const Asset<AudioClip>& oneShot, float volumeScale = 1);
    // Seconds into `clip`; 0 when it is not playing.
    float time() const;

    // Plays a clip once at a world point, in 3D, on its own: it goes on after the caller is gone
    // and ends with the clip (or with the scene).
    static void playClipAtPoint(const Asset<AudioClip>& clip, const Vec3& position, float volume = 1);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // Frame step 7, from the audio system.
    void updateVoices(double dt, uint64_t frame);
    void collectVoices(std::vector<AudioVoiceState>& out) const;

    static void describe(TypeBuilder<AudioSource>& t);

private:
    VoiceSettings settings(float volumeScale) const;
    bool mainPlaying() const;
    void stopAll();

    struct OneShot {
        Voice voice;
        float volumeScale;
    };
    std::unique_ptr<Voice> main_;
    std::vector<OneShot> oneShots_;
    bool registered_ = false;
};

}  // namespace sb
