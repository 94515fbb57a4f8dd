#include "engine/core/Random.h"

#include <cmath>

#include "engine/core/EngineCore.h"

namespace sb {
namespace {
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

RunRandom& shared() {
    // With no engine running (a unit test of the arithmetic) a generator of its own.
    static RunRandom outside;
    EngineCore* engine = EngineCore::currentOrNull();
    return engine ? engine->random() : outside;
}
}  // namespace

void RandomStream::reseed(uint64_t value) {
    // splitmix64 spreads the seed over the state.
    for (uint32_t& word : s_) {
        value += 0x9E3779B97F4A7C15ull;
        uint64_t z = value;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word = uint32_t((z ^ (z >> 31)) >> 16);
    }
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

RandomStream RandomStream::forKey(std::string_view key) {
    // FNV-1a: the same on every platform, unlike std::hash.
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : key) h = (h ^ c) * 0x100000001B3ull;
    return RandomStream(Random::runSeed() * 0x9E3779B97F4A7C15ull ^ h);
}

uint32_t RandomStream::next() {
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

float RandomStream::value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
    return float(next() >> 8) / float((1u << 24) - 1);
}

float RandomStream::range(float min, float max) { return min + (max - min) * value(); }

int RandomStream::range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t((uint64_t(next()) * span) >> 32));
}

Vec3 RandomStream::onUnitSphere() {
    // Uniform height and azimuth give a uniform point on the sphere.
    float z = range(-1.0f, 1.0f);
    float phi = range(0.0f, 2.0f * math::kPi);
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

void Random::seed(uint64_t seed) { shared().reseed(seed); }
uint64_t Random::runSeed() { return shared().seed; }
uint32_t Random::next() { return shared().stream.next(); }
float Random::value() { return shared().stream.value(); }
float Random::range(float min, float max) { return shared().stream.range(min, max); }
int Random::range(int min, int max) { return shared().stream.range(min, max); }
Vec3 Random::onUnitSphere() { return shared().stream.onUnitSphere(); }

}  // namespace sb
