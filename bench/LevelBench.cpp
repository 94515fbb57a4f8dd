// The shipped levels as the game runs them headless: one whole engine frame with everything of
// the level at work (the creature on patrol, the physics, the flickering lamps and the timed
// effects, the HUD and its prompts), and a level's load from its file, navigation bake included.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"

namespace {

// The player stands aside as if hidden (its collider off, its body still), so that the creature
// patrols for ever instead of ending the run.
void setPlayerAside(sb::Scene& scene) {
    sb::GameObject* player = scene.find("Player");
    if (!player) return;
    if (auto* collider = player->getComponent<sb::CapsuleCollider>()) collider->setEnabled(false);
    if (auto* body = player->getComponent<sb::Rigidbody>()) body->setKinematic(true);
}

void LevelFrame(benchmark::State& state, const char* level) {
    sb::EngineOptions o = sb::bench::engineOptions();
    o.seed = 7;
    sb::Engine engine(o);
    if (auto error = engine.loadSceneNow(level); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine.stepFrames(2);
    setPlayerAside(*engine.scene());
    engine.stepFrames(240);  // the lamps flicker, the creature is under way
    for (auto _ : state) engine.step();
}
BENCHMARK_CAPTURE(LevelFrame, Level_01, "Level_01")->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_CAPTURE(LevelFrame, Level_02, "Level_02")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void LevelLoad(benchmark::State& state, const char* level) {
    sb::Engine engine(sb::bench::engineOptions());
    for (auto _ : state) {
        if (auto error = engine.loadSceneNow(level); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}
BENCHMARK_CAPTURE(LevelLoad, Level_01, "Level_01")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(LevelLoad, Level_02, "Level_02")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(LevelLoad, MainMenu, "MainMenu")->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
