/*
 * Runs the scene's sound once per frame: it places the listener, then updates the voices of every
 * registered source, then the free-standing voices made by playAtPoint(). Sources and listeners
 * add and remove themselves and are held as plain pointers, so they must be removed before they
 * are destroyed. Point voices are owned here and end with their clip or when the scene unloads.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EngineCore.h"
#include "engine/core/Transform.h"

namespace sb {

static SceneSystemType<AudioSystem> registration(400);

AudioSystem::~AudioSystem() = default;

void AudioSystem::afterUpdate(float) {
    EngineCore& engine = EngineCore::current();
    // Sound keeps real time: a paused game's heartbeat goes on.
    double dt = engine.clock().unscaledDeltaTime;
    uint64_t frame = engine.clock().frame;
    if (AudioDevice* device = engine.system<AudioDevice>()) {
        if (AudioListener* l = listener()) device->setListener(l->transform()->position(), l->transform()->rotation());
        else device->setListener(Vec3(0), Quat(1, 0, 0, 0));
    }
    for (AudioSource* s : sources_) s->updateVoices(dt, frame);
    for (auto& v : pointVoices_) v.advance(dt, frame);
    std::erase_if(pointVoices_, [](const Voice& v) { return !v.playing(); });
}

// These voices belong to no object, so no OnDisable() would stop them.
void AudioSystem::sceneUnloading() { pointVoices_.clear(); }

std::vector<AudioVoiceState> AudioSystem::voices() const {
    std::vector<AudioVoiceState> out;
    for (const AudioSource* s : sources_) s->collectVoices(out);
    for (auto& v : pointVoices_) {
        if (!v.playing()) continue;
        AudioVoiceState state;
        state.oneShot = true;
        v.describe(state);
        out.push_back(std::move(state));
    }
    return out;
}

AudioListener* AudioSystem::listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }

void AudioSystem::playAtPoint(const std::shared_ptr<AudioClip>& clip, const Vec3& position, float volume) {
    if (!clip) return;
    VoiceSettings s;
    // NaN or infinity plays silently. These settings are given once: afterUpdate() only advances
    // point voices, so their place and gain stay fixed.
    s.gain = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    s.spatial = true;
    s.position = position;
    pointVoices_.emplace_back(EngineCore::current().system<AudioDevice>(), clip, s, EngineCore::current().clock().frame);
}

void AudioSystem::add(AudioSource* source) {
    // A source listed twice would have its voices advanced twice per frame.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::remove(AudioSource* source) { std::erase(sources_, source); }

void AudioSystem::add(AudioListener* l) {
    // Adding a listener again moves it to the end: with A and B listed, adding A gives B, A, and A
    // hears. When A is removed, B takes over.
    std::erase(listeners_, l);
    listeners_.push_back(l);
}

void AudioSystem::remove(AudioListener* l) { std::erase(listeners_, l); }

}  // namespace sb
