/*
 * Plays one main voice and any number of one-shots for an object, and feeds its public fields to
 * them again each frame. OnEnable() registers the source with the scene's AudioSystem, which then
 * calls updateVoices() every frame and collectVoices() on request; OnDisable() stops the voices
 * and unregisters. Finished voices are dropped in updateVoices(), so the queries test playing()
 * themselves instead of trusting that a voice exists.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/EngineCore.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace sb {

static ComponentType<AudioSource> registration("AudioSource");

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume).range(0, 1);
    t.field("pitch", &AudioSource::pitch).range(0, 3);
    t.field("loop", &AudioSource::loop);
    t.field("playOnStart", &AudioSource::playOnStart).tooltip("Plays the clip when the component starts");
    t.field("spatialBlend", &AudioSource::spatialBlend).range(0, 1).tooltip("0: 2D, at the listener; 1: 3D, in the world");
    t.field("minDistance", &AudioSource::minDistance).tooltip("Full volume up to this distance (3D)").range(0, 1e6f);
    t.field("maxDistance", &AudioSource::maxDistance).tooltip("Silent from this distance on (3D)").range(0, 1e6f);
    t.stateFn("isPlaying", [](const AudioSource& s) { return s.isPlaying(); });
    t.method("Play", &AudioSource::play);
    t.method("Stop", &AudioSource::stop);
}

namespace {
uint64_t currentFrame() { return EngineCore::current().clock().frame; }

// NaN from a careless computation must not reach the device.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() = default;

VoiceSettings AudioSource::settings(float volumeScale) const {
    VoiceSettings s;
    // Volume is capped at 1 but the scale is not: volume 0.8 with scale 2 gives a gain of 1.6. NaN
    // in either one gives silence.
    s.gain = std::clamp(finiteOr(volume, 0), 0.0f, 1.0f) * std::max(0.0f, finiteOr(volumeScale, 0));
    // A negative pitch becomes 0, which holds the sound; NaN falls back to normal speed.
    s.pitch = std::max(0.0f, finiteOr(pitch, 1));
    s.loop = loop;
    // The blend is a switch, not a mix: 0.49 plays in 2D and 0.5 in 3D.
    s.spatial = finiteOr(spatialBlend, 0) >= 0.5f;
    if (Transform* t = transform()) s.position = t->position();
    s.minDistance = std::max(0.0f, finiteOr(minDistance, 1));
    // Keeps the range from turning inside out: a minimum of 10 with a maximum of 5 becomes 10 and
    // 10.
    s.maxDistance = std::max(s.minDistance, finiteOr(maxDistance, 500));
    return s;
}

// Comparing the clips makes isPlaying() and time() answer for the new `clip` as soon as it is
// assigned, though the old voice lives on until the next updateVoices().
bool AudioSource::mainPlaying() const { return main_ && main_->clip() == clip && main_->playing(); }

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warning("AudioSource on '" + gameObject()->path() + "': cannot play while it is switched off");
        return;
    }
    // Comes before the clip test, so play() with no clip still ends what was playing.
    main_.reset();
    if (!clip) return;
    main_ = std::make_unique<Voice>(AudioDevice::current(), clip, settings(1), currentFrame());
}

void AudioSource::stop() {
    main_.reset();
    oneShots_.clear();
}

bool AudioSource::isPlaying() const { return mainPlaying(); }

float AudioSource::time() const { return mainPlaying() ? float(main_->time()) : 0.0f; }

void AudioSource::playOneShot(const Asset<AudioClip>& oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::warning("AudioSource on '" + gameObject()->path() + "': cannot play a one-shot while it is switched off");
        return;
    }
    if (!oneShot) {
        Log::warning("AudioSource on '" + gameObject()->path() + "': playOneShot without a clip");
        return;
    }
    VoiceSettings s = settings(volumeScale);
    // The loop field is meant for the main clip; a looping one-shot would not end by itself.
    s.loop = false;
    // The scale is kept with the voice because updateVoices() works out the gain afresh each
    // frame.
    oneShots_.push_back({Voice(AudioDevice::current(), oneShot, s, currentFrame()), volumeScale});
}

void AudioSource::playClipAtPoint(const Asset<AudioClip>& clip, const Vec3& position, float volume) {
    if (!clip) {
        Log::warning("AudioSource.playClipAtPoint without a clip");
        return;
    }
    EngineCore* e = EngineCore::currentOrNull();
    // Without an engine or a scene nothing can own the voice, so the call does nothing.
    if (!e || !e->scene()) return;
    e->scene()->system<AudioSystem>().playAtPoint(clip, position, volume);
}

void AudioSource::OnEnable() {
    scene()->system<AudioSystem>().add(this);
    registered_ = true;
}

void AudioSource::Start() {
    // A missing clip is tested here, so a source left without one starts quietly.
    if (playOnStart && clip) play();
}

void AudioSource::OnDisable() {
    stop();
    // registered_ limits the removal to a source that OnEnable() has added.
    if (registered_) scene()->system<AudioSystem>().remove(this);
    registered_ = false;
}

void AudioSource::updateVoices(double dt, uint64_t frame) {
    if (main_) {
        // A new clip stops the one that was playing.
        if (main_->clip() != clip) {
            main_.reset();
        } else {
            // Settings go in before the time step, so the step is taken with this frame's values.
            main_->apply(settings(1));
            main_->advance(dt, frame);
            if (!main_->playing()) main_.reset();
        }
    }
    for (auto& o : oneShots_) {
        VoiceSettings s = settings(o.volumeScale);
        // settings() copies the loop field, so it has to be cleared again on every update.
        s.loop = false;
        o.voice.apply(s);
        o.voice.advance(dt, frame);
    }
    // Ended one-shots go after the loop, since erasing inside it would invalidate its iterators.
    std::erase_if(oneShots_, [](const OneShot& o) { return !o.voice.playing(); });
}

void AudioSource::collectVoices(std::vector<AudioVoiceState>& out) const {
    auto add = [&](const Voice& v, bool oneShot) {
        AudioVoiceState state;
        state.source = this;
        state.oneShot = oneShot;
        v.describe(state);
        out.push_back(std::move(state));
    };
    if (mainPlaying()) add(*main_, false);
    for (auto& o : oneShots_)
        if (o.voice.playing()) add(o.voice, true);
}

}  // namespace sb
