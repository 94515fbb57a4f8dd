#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"

namespace sb {
class AudioSource;
class ParticleSystem;
}  // namespace sb

namespace game {

// Sparks, smoke or a noise that come back by themselves at random intervals for as long as the
// level runs, near the player or not.
class TimedEnvironmentEffect : public sb::Script {
public:
    sb::Ref<sb::ParticleSystem> visualEffect;

    sb::Asset<sb::AudioClip> soundEffect;
    float volume = 1;

    float minTime = 2;
    float maxTime = 5;
    bool startRandomly = true;

    void Start() override;
    void Update() override;

    static void describe(sb::TypeBuilder<TimedEnvironmentEffect>& t);

private:
    void TriggerEffect();

    sb::Ref<sb::AudioSource> audioSource;
    float timer = 0;
    // Its own draws, so the effect never changes the game's random sequence.
    sb::RandomStream random;
};

}  // namespace game
