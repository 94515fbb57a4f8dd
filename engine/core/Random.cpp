#include "engine/core/Random.h"

#include <cmath>

namespace sb {
namespace {
// xoshiro128** : small, fast and the same on every platform.
struct Generator {
    uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x3C6EF372u};
    static uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    uint32_t next() {
        uint32_t result = rotl(s[1] * 5, 7) * 9;
        uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 11);
        return result;
    }
    void seed(uint64_t value) {
        // splitmix64 spreads the seed over the state.
        for (int i = 0; i < 4; ++i) {
            value += 0x9E3779B97F4A7C15ull;
            uint64_t z = value;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            s[i] = uint32_t((z ^ (z >> 31)) >> 16);
        }
        if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
    }
};
Generator& generator() {
    static Generator g;
    return g;
}
}  // namespace

void Random::seed(uint64_t seed) { generator().seed(seed); }

uint32_t Random::next() { return generator().next(); }

float Random::value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
    return float(next() >> 8) / float((1u << 24) - 1);
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

int Random::range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t((uint64_t(next()) * span) >> 32));
}

Vec3 Random::onUnitSphere() {
    // Uniform height and azimuth give a uniform point on the sphere.
    float z = range(-1.0f, 1.0f);
    float phi = range(0.0f, 2.0f * math::kPi);
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

}  // namespace sb
