#pragma once
// Billboard particles: emitted from the object's position (or a sphere of `radius` about it)
// along its forward axis within a cone of `spread` degrees, at `rate` a second and `burst` at
// the start of each cycle; each lives `lifetime` seconds, fading out, and falls with `gravity`
// (in multiples of 9.81 m/s²). Particles stay where they were emitted when the object moves.
// They move at frame step 7 in scaled time, with or without a renderer.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem : public Behaviour {
public:
    bool playOnStart = true;
    bool looping = true;
    float duration = 5;   // seconds of one emission cycle
    float rate = 10;      // particles a second while playing
    int burst = 0;        // particles at the start of each cycle
    float lifetime = 2;
    float speed = 1;
    float size = 0.2f;
    Color color = Color::white();
    float gravity = 0;
    float spread = 25;    // degrees either side of the forward axis
    float radius = 0;
    int maxParticles = 1000;

    // Starts emitting from the start of a cycle; does nothing while it plays already.
    void play();
    // Stops emitting; the particles that are out live their time.
    void stop();
    // Stops and plays again at once: a new cycle with its burst.
    void restart();
    // Emitting: from play() until stop() (or the end of the cycle when not looping).
    bool isPlaying() const { return playing_; }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    void clear() { particles_.clear(); }

    // One step of `dt` seconds (the scene's render lists call it at frame step 7).
    void simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<ParticleSystem>& t);

private:
    void emit(int count);
    float random01();

    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycleTime_ = 0;
    double pending_ = 0;  // fractional particles owed by the rate
    uint64_t rng_ = 0;
};

}  // namespace sb
