/*
 * Awake prepares the source and the random stream, Start hands over the clip and launches
 * FlickerLoop, a coroutine that alternates lit and dark spells without end. Light and sound are
 * each tested before use, so a lamp lacking one still runs the other.
 */
#include "game/ambience/FlickerLight.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Light.h"

using namespace sb;

namespace game {

void FlickerLight::describe(TypeBuilder<FlickerLight>& t) {
    t.require("Light");
    t.require("AudioSource");
    t.heading("Configurações do Flicker");
    t.field("minOnTime", &FlickerLight::minOnTime);
    t.field("maxOnTime", &FlickerLight::maxOnTime);
    t.field("minOffTime", &FlickerLight::minOffTime);
    t.field("maxOffTime", &FlickerLight::maxOffTime);
    t.heading("Áudio (Use um som de Zumbido/Hum)");
    t.field("electricHumClip", &FlickerLight::electricHumClip);
    t.field("volume", &FlickerLight::volume).range(0, 1);
    t.state("_light", &FlickerLight::_light);
    t.state("_audioSource", &FlickerLight::_audioSource);
}

static ComponentType<FlickerLight> registration("FlickerLight");

void FlickerLight::Awake() {
    random = RandomStream::forKey(gameObject()->path());
    _light = getComponent<Light>();
    _audioSource = getComponent<AudioSource>();
    if (!_audioSource) return;
    _audioSource->spatialBlend = 1;
    _audioSource->playOnStart = false;
    _audioSource->loop = true;
}

void FlickerLight::Start() {
    // With no hum clip set, the source keeps its own clip and volume. FlickerLoop tests the
    // source's clip, not this field, so such a clip still hums.
    if (electricHumClip && _audioSource) {
        _audioSource->clip = electricHumClip;
        _audioSource->volume = volume;
    }
    startRoutine(FlickerLoop());
}

Routine FlickerLight::FlickerLoop() {
    for (;;) {
        if (_light) _light->setEnabled(true);
        if (_audioSource && _audioSource->clip) {
            _audioSource->pitch = random.range(0.9f, 1.1f);
            _audioSource->play();
        }
        // The wait hands control back to the engine, which is what lets the endless loop run
        // beside the game. With the default times a lit spell lasts 0.05 to 0.75 s.
        co_await waitSeconds(random.range(minOnTime, maxOnTime));
        if (_light) _light->setEnabled(false);
        if (_audioSource) _audioSource->stop();
        co_await waitSeconds(random.range(minOffTime, maxOffTime));
    }
}

}  // namespace game
