/*
 * Emits particles and moves them on the CPU. While a system is enabled, RenderScene::afterUpdate
 * calls simulate, which first ages and moves the particles that are out, then lets the running
 * cycle emit more. Bursts and the steady rate both go through emit, which applies the particle
 * limit. Awake has to seed the random state before anything is emitted.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/EngineCore.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderScene.h"

namespace sb {

static ComponentType<ParticleSystem> registration("ParticleSystem");

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
    t.heading("Emission");
    t.field("playOnStart", &ParticleSystem::playOnStart).tooltip("Plays whenever the object becomes active");
    t.field("looping", &ParticleSystem::looping);
    t.field("duration", &ParticleSystem::duration).tooltip("Seconds of one emission cycle").range(0.001f, 1e4f);
    t.field("rate", &ParticleSystem::rate).tooltip("Particles a second").range(0, 1e5f);
    t.field("burst", &ParticleSystem::burst).tooltip("Particles at the start of each cycle").range(0, 1e5f);
    t.field("maxParticles", &ParticleSystem::maxParticles).range(0, 1e5f);
    t.field("spread", &ParticleSystem::spread).tooltip("Degrees either side of the forward axis").range(0, 180);
    t.field("radius", &ParticleSystem::radius).tooltip("Emitted from anywhere in a sphere this big").range(0, 1e4f);
    t.heading("Particles");
    t.field("lifetime", &ParticleSystem::lifetime).range(0, 1e4f);
    t.field("speed", &ParticleSystem::speed).range(-1e4f, 1e4f);
    t.field("size", &ParticleSystem::size).range(0, 1e4f);
    t.field("color", &ParticleSystem::color);
    t.field("gravity", &ParticleSystem::gravity).tooltip("Fall, in multiples of 9.81 m/s²").range(-100, 100);
    t.method("Play", &ParticleSystem::play);
    t.method("Stop", &ParticleSystem::stop);
    t.method("Restart", &ParticleSystem::restart);
    t.stateFn("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); });
    t.stateFn("particleCount", [](const ParticleSystem& p) { return p.particleCount(); });
}

void ParticleSystem::Awake() {
    // Its own random sequence, fixed by the run's seed and the object's path, so particles never
    // change what the game's random numbers do.
    EngineCore* e = EngineCore::currentOrNull();
    uint64_t seed = e ? e->options().seed : 0;
    // The same seed and path give the same sequence with a given standard library; std::hash may
    // differ between libraries.
    rng_ = (seed * 0x9E3779B97F4A7C15ull) ^ std::hash<std::string>{}(gameObject()->path()) ^ 0xD1B54A32D192ED03ull;
    // Xorshift never leaves zero: random01 would return 0 for good, and the search for a point in
    // the sphere in emit would not end.
    if (rng_ == 0) rng_ = 1;
}

float ParticleSystem::random01() {
    // xorshift64*
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and stays
    // below 1.
    return float((rng_ * 0x2545F4914F6CDD1Dull) >> 40) / float(1ull << 24);
}

void ParticleSystem::OnEnable() {
    RenderScene::add(renderSceneOf(*this).particles_, this);
    if (playOnStart) {
        // Particles left from before the object was disabled go, and playing_ is cleared because
        // play returns at once while it is set.
        particles_.clear();
        playing_ = false;
        play();
    }
}

// The particles are kept but no longer stepped, as afterUpdate reaches only listed systems.
// Without playOnStart they carry on from the same age when the object is enabled again.
void ParticleSystem::OnDisable() {
    RenderScene::remove(renderSceneOf(*this).particles_, this);
    playing_ = false;
}

void ParticleSystem::play() {
    if (playing_) return;
    playing_ = true;
    cycleTime_ = 0;
    pending_ = 0;
    emit(burst);
}

void ParticleSystem::stop() { playing_ = false; }

// Particles already out stay and count against maxParticles, so the new burst may be cut short.
void ParticleSystem::restart() {
    stop();
    play();
}

void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    // With maxParticles 10 and 8 out, a call for 5 emits 2. The other 3 are dropped, not owed. The
    // room is negative when the limit was lowered below what is out, and then nothing is emitted.
    int room = std::max(0, maxParticles) - int(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    Transform* t = transform();
    Vec3 origin = t->position();
    Quat rotation = t->rotation();
    float cosSpread = std::cos(std::clamp(spread, 0.0f, 180.0f) * math::kDegToRad);
    for (int i = 0; i < count; ++i) {
        // A direction uniform over the cone's cap, about +Z, then turned with the object.
        float z = 1 - random01() * (1 - cosSpread);
        float a = random01() * 2 * math::kPi;
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        Vec3 dir = rotation * Vec3(r * std::cos(a), r * std::sin(a), z);
        Particle p;
        p.position = origin;
        if (radius > 0) {
            Vec3 offset;
            // Draws points in a cube until one falls inside the unit sphere, about two tries on
            // average, which fills the sphere evenly.
            do {
                offset = Vec3(random01(), random01(), random01()) * 2.0f - Vec3(1);
            } while (glm::dot(offset, offset) > 1);
            p.position += offset * radius;
        }
        p.velocity = dir * speed;
        p.lifetime = std::max(lifetime, 0.001f);
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    // Age and move what is out, dropping the particles whose time is up.
    Vec3 fall(0, -9.81f * gravity * dt, 0);
    // Closes the gaps in place and keeps the order. kept never passes i, so no unread particle is
    // overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime - 1e-4f) continue;  // within rounding of its end: gone
        p.velocity += fall;
        p.position += p.velocity * dt;
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    if (!playing_) return;
    float cycle = std::max(duration, 0.01f);
    float step = dt;
    // A step may cross the end of a cycle, so it is cut there. With a 5 s cycle at 4.9 s, a step
    // of 0.3 s spends 0.1 s, starts the next cycle with its burst and spends 0.2 s in that. When
    // not looping, the rest of the step emits nothing.
    while (step > 0 && playing_) {
        float chunk = std::min(step, cycle - cycleTime_);
        pending_ += double(std::max(rate, 0.0f)) * double(chunk);
        int n = int(pending_ + 1e-4);  // a whole particle short only by rounding is due
        // The fraction carries over: at 10 a second, steps of 0.25 s owe 2.5, emit 2 and keep 0.5,
        // then owe 3 and emit 3. Rounding up leaves a tiny negative rest, which the next step
        // makes good.
        pending_ -= double(n);
        emit(n);
        cycleTime_ += chunk;
        step -= chunk;
        if (cycleTime_ >= cycle - 1e-4f) {
            if (looping) {
                cycleTime_ = 0;
                emit(burst);
            } else {
                playing_ = false;
            }
        }
    }
}

}  // namespace sb
