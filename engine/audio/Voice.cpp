/*
 * Plays one clip either through an OpenAL source or, without one, on a clock of its own. The
 * constructor tries to get a device source, and every failure on the way leaves source_ at 0 with
 * the voice still playing silently. From then on apply() passes settings on and advance() finds
 * the end of the clip, from the device's state where the device reports it and from the clock
 * otherwise. The device source belongs to exactly one voice, so moves hand it over, and stop() or
 * the destructor gives it back.
 */
#include "engine/audio/Voice.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAl.h"

namespace sb {

namespace {
// A clip counts as finished this close to its end, so that frame times summing to its length
// in floating point end it in the same frame in every run.
constexpr double kEndTolerance = 1e-6;
}  // namespace

Voice::Voice(AudioDevice* device, std::shared_ptr<AudioClip> clip, const VoiceSettings& settings, uint64_t frame)
    : device_(device), clip_(std::move(clip)), settings_(settings), startFrame_(frame), playing_(clip_ != nullptr) {
    if (!playing_ || !device_ || !device_->isOpen()) return;
    uint32_t buffer = device_->bufferFor(clip_);
    if (buffer == 0) return;
    source_ = device_->acquireSource();
    if (source_ == 0) return;
    // Clears an error left by earlier OpenAL calls, so that the check after alSourcePlay sees only
    // what these calls caused.
    alGetError();
    alSourcei(source_, AL_BUFFER, ALint(buffer));
    // settings_ already holds these values, so a push of differences would send nothing; a newly
    // acquired source needs them all.
    push(settings_, true);
    alSourcePlay(source_);
    // A device that will not play it leaves the voice to its clock, silent.
    if (alGetError() != AL_NO_ERROR) release();
}

Voice::~Voice() { release(); }

Voice::Voice(Voice&& other) noexcept
    : device_(other.device_), source_(other.source_), clip_(std::move(other.clip_)), settings_(other.settings_),
      time_(other.time_), startFrame_(other.startFrame_), playing_(other.playing_) {
    // With its source number zeroed, the moved-from voice has nothing to release, and the source
    // is not given back twice.
    other.source_ = 0;
    other.playing_ = false;
}

Voice& Voice::operator=(Voice&& other) noexcept {
    if (this == &other) return *this;
    // The source held so far has to go back before its number is overwritten, or no one could
    // release it any more.
    release();
    device_ = other.device_;
    source_ = other.source_;
    clip_ = std::move(other.clip_);
    settings_ = other.settings_;
    time_ = other.time_;
    startFrame_ = other.startFrame_;
    playing_ = other.playing_;
    other.source_ = 0;
    other.playing_ = false;
    return *this;
}

void Voice::release() {
    if (source_ && device_) device_->releaseSource(source_);
    source_ = 0;
}

// Compares against settings_, so it has to run before the new settings are stored there, as
// apply() does.
void Voice::push(const VoiceSettings& s, bool all) {
    const VoiceSettings& was = settings_;
    ALuint src = source_;
    if (all || s.gain != was.gain) alSourcef(src, AL_GAIN, s.gain);
    if (all || s.pitch != was.pitch) alSourcef(src, AL_PITCH, s.pitch);
    if (all || s.loop != was.loop) alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    if (all || s.minDistance != was.minDistance) alSourcef(src, AL_REFERENCE_DISTANCE, s.minDistance);
    if (all || s.maxDistance != was.maxDistance) alSourcef(src, AL_MAX_DISTANCE, s.maxDistance);
    if (all || s.spatial != was.spatial) {
        // A 2D sound sits on the listener; a 3D one is placed in the world, stereo clips too.
        alSourcei(src, AL_SOURCE_RELATIVE, s.spatial ? AL_FALSE : AL_TRUE);
        if (device_->canSpatializeStereo()) alSourcei(src, AL_SOURCE_SPATIALIZE_SOFT, s.spatial ? AL_TRUE : AL_FALSE);
        // Position zero relative to the listener is the listener itself, so a 2D voice has no
        // direction or distance.
        if (!s.spatial) alSource3f(src, AL_POSITION, 0, 0, 0);
    }
    // A switch from 2D to 3D sends the position even if it did not change, because the 2D branch
    // has set the device's copy to zero.
    if (s.spatial && (all || s.spatial != was.spatial || s.position != was.position)) {
        Vec3 p = al::toAl(s.position);
        alSource3f(src, AL_POSITION, p.x, p.y, p.z);
    }
}

void Voice::apply(const VoiceSettings& settings) {
    if (source_) push(settings, false);
    settings_ = settings;
}

void Voice::advance(double dt, uint64_t frame) {
    if (!playing_) return;
    if (source_ && device_->reportsDeviceState()) {
        // Starts as stopped, so a query that writes nothing ends the voice rather than keeping it
        // forever.
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            stop();
            return;
        }
        ALfloat offset = 0;
        alGetSourcef(source_, AL_SEC_OFFSET, &offset);
        time_ = offset;
        return;
    }
    // A voice started in frame 10 stays at 0 through that frame's step and gets its first dt in
    // frame 11, as the dt of frame 10 had passed before it began.
    if (frame <= startFrame_) return;
    time_ += dt * double(settings_.pitch);
    double length = clip_->length();
    if (time_ + kEndTolerance < length) return;
    if (settings_.loop && length > 0) {
        // Keeps the overshoot so that loops stay in time: with a 2 s clip, 2.25 s becomes 0.25 s.
        // The length check above keeps a zero divisor out, so an empty clip ends even when
        // looping.
        time_ = std::fmod(time_, length);
        // A remainder within the tolerance of the end counts as a full round and starts again at
        // 0.
        if (time_ + kEndTolerance >= length) time_ = 0;
        return;
    }
    stop();
}

void Voice::stop() {
    playing_ = false;
    time_ = 0;
    release();
}

// Asks the device afresh, since it can finish a clip between two calls of advance(). This only
// reports the end; playing_ and the source stay as they are until advance() or stop().
bool Voice::playing() const {
    if (!playing_) return false;
    if (source_ && device_->reportsDeviceState()) {
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state != AL_STOPPED;
    }
    return true;
}

double Voice::time() const {
    if (!playing()) return 0;
    if (source_ && device_->reportsDeviceState()) {
        ALfloat offset = 0;
        alGetSourcef(source_, AL_SEC_OFFSET, &offset);
        return offset;
    }
    return time_;
}

void Voice::describe(AudioVoiceState& out) const {
    out.clip = clip_ ? clip_->name() : std::string();
    out.time = time();
    out.onDevice = source_ != 0;
    if (!source_) {
        out.gain = settings_.gain;
        out.pitch = settings_.pitch;
        out.loop = settings_.loop;
        out.spatial = settings_.spatial;
        out.position = settings_.spatial ? settings_.position : Vec3(0);
        out.minDistance = settings_.minDistance;
        out.maxDistance = settings_.maxDistance;
        return;
    }
    ALfloat gain = 0, pitch = 0, minDistance = 0, maxDistance = 0, x = 0, y = 0, z = 0;
    ALint loop = 0, relative = 0;
    alGetSourcef(source_, AL_GAIN, &gain);
    alGetSourcef(source_, AL_PITCH, &pitch);
    alGetSourcei(source_, AL_LOOPING, &loop);
    alGetSourcei(source_, AL_SOURCE_RELATIVE, &relative);
    alGetSource3f(source_, AL_POSITION, &x, &y, &z);
    alGetSourcef(source_, AL_REFERENCE_DISTANCE, &minDistance);
    alGetSourcef(source_, AL_MAX_DISTANCE, &maxDistance);
    out.gain = gain;
    out.pitch = pitch;
    out.loop = loop == AL_TRUE;
    // Undoes push(), which marks 2D voices as listener-relative.
    out.spatial = relative == AL_FALSE;
    out.position = out.spatial ? al::fromAl({x, y, z}) : Vec3(0);
    out.minDistance = minDistance;
    out.maxDistance = maxDistance;
}

}  // namespace sb
