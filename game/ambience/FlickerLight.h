#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"

namespace sb {
class AudioSource;
class Light;
}  // namespace sb

namespace game {

// A failing lamp: its light goes on and off at random intervals for as long as the level runs,
// humming from where it hangs while it is lit.
class FlickerLight : public sb::Script {
public:
    float minOnTime = 0.05f;
    float maxOnTime = 0.75f;
    float minOffTime = 0.1f;
    float maxOffTime = 1.0f;

    sb::Asset<sb::AudioClip> electricHumClip;
    float volume = 0.5f;

    void Awake() override;
    void Start() override;

    static void describe(sb::TypeBuilder<FlickerLight>& t);

private:
    sb::Routine FlickerLoop();

    sb::Ref<sb::Light> _light;
    sb::Ref<sb::AudioSource> _audioSource;
    // Its own draws, so a lamp never changes the game's random sequence.
    sb::RandomStream random;
};

}  // namespace game
