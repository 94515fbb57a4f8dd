/*
 * Start gives the object an audio source, and each later entry into the trigger volume passes the
 * once-only test and the tag test before PlayEffects runs. The two effects are independent, so
 * either may be left unset.
 */
#include "game/ambience/TriggerEffect.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

using namespace sb;

namespace game {

void TriggerEffect::describe(TypeBuilder<TriggerEffect>& t) {
    t.heading("Configurações");
    t.field("particleEffect", &TriggerEffect::particleEffect).tooltip("Arraste o sistema de partículas aqui");
    t.field("soundEffect", &TriggerEffect::soundEffect).tooltip("Arraste o som que vai tocar (Ex: zap elétrico)");
    t.field("volume", &TriggerEffect::volume).range(0, 1).tooltip("Volume do som");
    t.field("triggerOnce", &TriggerEffect::triggerOnce).tooltip("Se marcado, acontece apenas uma vez e nunca mais.");
    t.state("hasPlayed", &TriggerEffect::hasPlayed);
    t.state("audioSource", &TriggerEffect::audioSource);
}

static ComponentType<TriggerEffect> registration("TriggerEffect");

void TriggerEffect::Start() {
    // A source of its own, even beside one the designer placed.
    audioSource = gameObject()->addComponent<AudioSource>();
    audioSource->spatialBlend = 1;
    audioSource->playOnStart = false;
}

void TriggerEffect::OnTriggerEnter(Collider& other) {
    if (triggerOnce && hasPlayed) return;
    // Other objects entering do not reach PlayEffects, so they never use up the single firing.
    if (other.gameObject()->compareTag("Player")) PlayEffects();
}

void TriggerEffect::PlayEffects() {
    // Set on every firing, even with no effect assigned, but it blocks later ones only while
    // triggerOnce is on.
    hasPlayed = true;
    if (particleEffect) particleEffect->play();
    if (soundEffect && audioSource) audioSource->playOneShot(soundEffect, volume);
}

}  // namespace game
