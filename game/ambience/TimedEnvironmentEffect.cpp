/*
 * Counts a timer down each frame and fires TriggerEffect when it runs out, then draws the next
 * interval between minTime and maxTime. The pitch of each sound comes from the same random stream
 * as the intervals.
 */
#include "game/ambience/TimedEnvironmentEffect.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"

using namespace sb;

namespace game {

void TimedEnvironmentEffect::describe(TypeBuilder<TimedEnvironmentEffect>& t) {
    t.require("AudioSource");
    t.heading("Efeitos Visuais");
    t.field("visualEffect", &TimedEnvironmentEffect::visualEffect);
    t.heading("Efeitos Sonoros");
    t.field("soundEffect", &TimedEnvironmentEffect::soundEffect);
    t.field("volume", &TimedEnvironmentEffect::volume).range(0, 1);
    t.heading("Temporização (Segundos)");
    t.field("minTime", &TimedEnvironmentEffect::minTime).tooltip("Tempo MÍNIMO entre uma ativação e outra");
    t.field("maxTime", &TimedEnvironmentEffect::maxTime).tooltip("Tempo MÁXIMO entre uma ativação e outra");
    t.field("startRandomly", &TimedEnvironmentEffect::startRandomly)
        .tooltip("Começar a contagem aleatória no início? (Se falso, toca logo de cara)");
    t.state("audioSource", &TimedEnvironmentEffect::audioSource);
    t.state("timer", &TimedEnvironmentEffect::timer);
}

static ComponentType<TimedEnvironmentEffect> registration("TimedEnvironmentEffect");

void TimedEnvironmentEffect::Start() {
    // The stream must be set up first: both TriggerEffect and the first interval below draw from
    // it.
    random = RandomStream::forKey(gameObject()->path());
    audioSource = getComponent<AudioSource>();
    if (audioSource) {
        audioSource->spatialBlend = 1;
        audioSource->playOnStart = false;
    }
    // When startRandomly is off the effect fires at once, and the interval drawn below leads to
    // the second firing. Otherwise that interval comes before the first.
    if (!startRandomly) TriggerEffect();
    timer = random.range(minTime, maxTime);
}

void TimedEnvironmentEffect::Update() {
    timer -= Time::deltaTime();
    // A timer of 0.01 s in a 0.02 s frame falls to -0.01 and fires in this frame.
    if (timer > 0) return;
    // At most one firing a frame; what the frame overshot is dropped.
    TriggerEffect();
    timer = random.range(minTime, maxTime);
}

void TimedEnvironmentEffect::TriggerEffect() {
    if (visualEffect) {
        // Stopped first, so a firing that comes while the last run is still going begins a new
        // one.
        visualEffect->stop();
        visualEffect->play();
    }
    if (soundEffect && audioSource) {
        audioSource->pitch = random.range(0.9f, 1.1f);
        audioSource->playOneShot(soundEffect, volume);
    }
}

}  // namespace game
