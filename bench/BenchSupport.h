#pragma once
// What every benchmark's engine shares: no window, a fixed frame time, a preference file that
// is never saved, and a quiet console.
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"

namespace sb::bench {

inline EngineOptions engineOptions(float frameTime = 1.0f / 60.0f) {
    Log::setConsole(false);
    EngineOptions o;
    o.headless = true;
    o.fixedDeltaTime = frameTime;
    o.prefsFile = "/tmp/stillbreath-bench-prefs.json";
    o.savePrefsOnExit = false;
    return o;
}

}  // namespace sb::bench
