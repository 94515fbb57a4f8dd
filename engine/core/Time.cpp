/*
 * Gives game code access to the current engine core's clock, with deltaTime switching to the fixed
 * step while one is running.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/EngineCore.h"

namespace sb {

static Clock& clock() { return EngineCore::current().clock(); }

float Time::deltaTime() {
    const Clock& c = clock();
    return c.inFixedStep ? kFixedDeltaTime : c.deltaTime;
}
float Time::unscaledDeltaTime() { return clock().unscaledDeltaTime; }
float Time::timeScale() { return clock().timeScale; }
// Negative scales are stored as 0, so scaled time can stop but not run backwards.
void Time::setTimeScale(float scale) { clock().timeScale = std::max(0.0f, scale); }
double Time::time() { return clock().time; }
double Time::unscaledTime() { return clock().unscaledTime; }
uint64_t Time::frameCount() { return clock().frame; }

}  // namespace sb
