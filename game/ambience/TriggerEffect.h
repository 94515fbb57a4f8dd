#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace sb {
class AudioSource;
class ParticleSystem;
}  // namespace sb

namespace game {

// A scare set off by the player walking into the object's trigger volume: a particle effect and
// a sound, by default only the first time.
class TriggerEffect : public sb::Script {
public:
    sb::Ref<sb::ParticleSystem> particleEffect;
    sb::Asset<sb::AudioClip> soundEffect;
    float volume = 1;
    bool triggerOnce = true;

    void Start() override;
    void OnTriggerEnter(sb::Collider& other) override;

    static void describe(sb::TypeBuilder<TriggerEffect>& t);

private:
    void PlayEffects();

    bool hasPlayed = false;
    sb::Ref<sb::AudioSource> audioSource;
};

}  // namespace game
