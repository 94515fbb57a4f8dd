/*
 * Opens the system's default OpenAL device and lends its sources and per-clip buffers to voices.
 * The constructor fills device_ only once both the device and its context work, so isOpen() is the
 * test the other methods rely on; while it is false they keep values for the getters or return 0.
 * Sources go back to a free list instead of being deleted, and each buffer is cached under its
 * clip's address with a weak pointer that shows whether the clip still lives. close() takes
 * everything down in the reverse order of its making.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OpenAl.h"
#include "engine/core/Log.h"

namespace sb {

static EngineSystemType<AudioDevice> registration(100);

namespace {
ALCdevice* alcDevice(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* alcContext(void* p) { return static_cast<ALCcontext*>(p); }

// Only the exact values "off" and "0" count: an unset variable, an empty one or "OFF" leaves the
// sound on.
bool soundSwitchedOff() {
    const char* v = std::getenv("STILLBREATH_AUDIO");
    return v && (std::strcmp(v, "off") == 0 || std::strcmp(v, "0") == 0);
}
}  // namespace

AudioDevice::AudioDevice() {
    if (soundSwitchedOff()) {
        Log::info("audio: sound is off (STILLBREATH_AUDIO); the game runs silently");
        return;
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::info("audio: no sound device; the game runs silently");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // Both failures end here with the members still null, so isOpen() stays false. A context that
    // was made but could not be made current goes before its device is closed.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        Log::warning("audio: the sound device refused a context; the game runs silently");
        return;
    }
    device_ = device;
    context_ = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
    // Linear fall-off that reaches silence at each source's maximum distance.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    spatializeStereo_ = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;
    if (!spatializeStereo_) Log::warning("audio: the device cannot position stereo clips; use mono clips for 3D sounds");
    alListenerf(AL_GAIN, masterGain_);
    // Reading the error also clears it, so one left by the setup calls is not blamed on a later
    // call.
    alGetError();
    Log::info("audio: sound device \"" + deviceName_ + "\" opened");
}

AudioDevice::~AudioDevice() { close(); }

void AudioDevice::close() {
    // Covers silent mode and a second call, where there is nothing to release.
    if (!device_) return;
    // The al* calls below act on the current context, so it has to be this one.
    alcMakeContextCurrent(alcContext(context_));
    for (uint32_t s : sources_) {
        ALuint name = s;
        alSourceStop(name);
        // OpenAL refuses to delete a buffer that a source still uses, so every source lets go of
        // its buffer before the buffers are deleted.
        alSourcei(name, AL_BUFFER, 0);
        alDeleteSources(1, &name);
    }
    sources_.clear();
    freeSources_.clear();
    for (auto& [clip, buffer] : buffers_) {
        ALuint name = buffer.name;
        alDeleteBuffers(1, &name);
    }
    buffers_.clear();
    // A context must not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(alcContext(context_));
    alcCloseDevice(alcDevice(device_));
    context_ = nullptr;
    device_ = nullptr;
}

AudioDevice* AudioDevice::current() {
    EngineCore* e = EngineCore::currentOrNull();
    return e ? e->system<AudioDevice>() : nullptr;
}

bool AudioDevice::reportsDeviceState() const { return isOpen() && !engine().options().fixedDeltaTime.has_value(); }

float AudioDevice::masterGain() const {
    if (!isOpen()) return masterGain_;
    ALfloat gain = 0;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void AudioDevice::setMasterGain(float gain) {
    // NaN and infinity keep the former gain. A negative gain becomes 0, and there is no upper
    // limit, so a gain of 2 passes.
    if (!std::isfinite(gain)) return;
    masterGain_ = std::max(0.0f, gain);
    if (isOpen()) alListenerf(AL_GAIN, masterGain_);
}

void AudioDevice::setListener(const Vec3& position, const Quat& rotation) {
    // Kept in silent mode too, where the getters answer from these two members.
    listenerPosition_ = position;
    listenerRotation_ = rotation;
    if (!isOpen()) return;
    Vec3 p = al::toAl(position);
    Vec3 at = al::toAl(rotation * Vec3(0, 0, 1));
    Vec3 up = al::toAl(rotation * Vec3(0, 1, 0));
    // OpenAL takes the orientation as six floats: the forward direction, then the up direction.
    ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

Vec3 AudioDevice::listenerPosition() const {
    if (!isOpen()) return listenerPosition_;
    ALfloat x = 0, y = 0, z = 0;
    alGetListener3f(AL_POSITION, &x, &y, &z);
    return al::fromAl({x, y, z});
}

Vec3 AudioDevice::listenerForward() const {
    if (!isOpen()) return listenerRotation_ * Vec3(0, 0, 1);
    ALfloat o[6] = {0, 0, -1, 0, 1, 0};
    alGetListenerfv(AL_ORIENTATION, o);
    return al::fromAl({o[0], o[1], o[2]});
}

uint32_t AudioDevice::acquireSource() {
    if (!isOpen()) return 0;
    // The source freed last is reused first. It may still carry its former voice's gain, pitch and
    // position, because releaseSource() only stops it and detaches the buffer.
    if (!freeSources_.empty()) {
        uint32_t s = freeSources_.back();
        freeSources_.pop_back();
        return s;
    }
    // Drops any older error, so the check below tells only about alGenSources.
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR || s == 0) {
        // Warns once for the life of the device, but each later call still tries to make a source.
        if (!warnedNoSources_) {
            Log::warning("audio: the sound device has no more sources; further sounds play silently");
            warnedNoSources_ = true;
        }
        return 0;
    }
    sources_.push_back(s);
    return s;
}

// The source stays in sources_, so close() still deletes it. Release it once per acquire: a second
// push would lend one source to two voices.
void AudioDevice::releaseSource(uint32_t source) {
    if (!isOpen() || source == 0) return;
    ALuint s = source;
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    freeSources_.push_back(source);
}

uint32_t AudioDevice::bufferFor(const std::shared_ptr<AudioClip>& clip) {
    if (!isOpen() || !clip || clip->samples().empty()) return 0;
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
        // The key is only an address, so a hit counts only if the stored weak pointer still leads
        // to this very clip.
        if (it->second.clip.lock() == clip) return it->second.name;
        // A freed clip's address came back for a new one: its old buffer is unused.
        ALuint old = it->second.name;
        alDeleteBuffers(1, &old);
        buffers_.erase(it);
    }
    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) return 0;
    const auto& samples = clip->samples();
    ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, so 176400 bytes.
    alBufferData(name, format, samples.data(), ALsizei(samples.size() * sizeof(int16_t)), clip->frequency());
    // A refused clip is not cached, so the next request for it tries, and warns, again.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &name);
        Log::warning("audio: the sound device refused the clip \"" + clip->name() + "\"; it plays silently");
        return 0;
    }
    buffers_[clip.get()] = {clip, name};
    return name;
}

void AudioDevice::sceneLoaded(Scene&) { freeUnusedBuffers(); }

void AudioDevice::freeUnusedBuffers() {
    // A playing voice holds its clip, so a clip that nothing holds has no source on its buffer.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            ALuint name = it->second.name;
            alDeleteBuffers(1, &name);
            // erase() returns the next entry, so the iterator steps forward only in the other
            // branch.
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace sb
