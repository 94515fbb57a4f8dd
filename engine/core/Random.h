#pragma once
// The game's one random source. Seeded once per run, so a run with a given seed repeats.
#include <cstdint>

#include "engine/core/Math.h"

namespace sb {

class Random {
public:
    static void seed(uint64_t seed);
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
