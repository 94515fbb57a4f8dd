#pragma once
#include <cstdint>

namespace sb {

// The frame's clock. The time scale is the pause: at 0 no physics step runs and nothing that
// counts scaled time advances; per-frame steps still run.
class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;

    // Scaled frame time (the fixed step inside FixedUpdate).
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static float timeScale();
    static void setTimeScale(float scale);
    // Scaled and unscaled seconds since the engine started.
    static double time();
    static double unscaledTime();
    static uint64_t frameCount();
};

struct Clock {
    float timeScale = 1;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    double fixedAccumulator = 0;
    uint64_t frame = 0;
    bool inFixedStep = false;
};

}  // namespace sb
