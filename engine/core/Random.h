#pragma once
// The game's one random source. Each engine has its own (EngineCore::random()), seeded from its
// options, so a run with a given seed repeats and two engines never draw from each other's.
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

namespace sb {

// A xoshiro128** generator: small, fast and the same on every platform. Random is one of these;
// things whose draws must not move the game's sequence (a lamp's flicker, a recurring effect)
// keep one of their own, fixed by the run's seed and a key such as their object's path, so that
// adding a lamp to a level never changes where the creature walks, and a seeded run still repeats.
class RandomStream {
public:
    explicit RandomStream(uint64_t seed = 0) { reseed(seed); }
    // Seeded from the run's seed (the last Random::seed) and the key.
    static RandomStream forKey(std::string_view key);

    void reseed(uint64_t seed);
    uint32_t next();
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [min, max], both ends included.
    float range(float min, float max);
    // Uniform in [min, max), the upper end excluded; min when max <= min.
    int range(int min, int max);
    // Uniformly distributed on the unit sphere.
    Vec3 onUnitSphere();

private:
    uint32_t s_[4] = {};
};

// The run's generator and the seed it was given.
struct RunRandom {
    RandomStream stream;
    uint64_t seed = 0;
    void reseed(uint64_t value) {
        seed = value;
        stream.reseed(value);
    }
};

// Game code's view of the running engine's generator.
class Random {
public:
    static void seed(uint64_t seed);
    // The seed of the run, for streams of their own.
    static uint64_t runSeed();
    // Uniform in [min, max], both ends included.
    static float range(float min, float max);
    // Uniform in [min, max), the upper end excluded; min when max <= min.
    static int range(int min, int max);
    // Uniform in [0, 1], both ends included.
    static float value();
    // Uniformly distributed on the unit sphere.
    static Vec3 onUnitSphere();
    static uint32_t next();
};

}  // namespace sb
