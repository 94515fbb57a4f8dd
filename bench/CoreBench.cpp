// Frame cost of the scene's per-frame dispatch and of routines, beside plain loops of virtual
// calls over the same number of objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "bench/BenchSupport.h"
#include "engine/data/TypeRegistry.h"

using namespace sb;

namespace {
// Update does nothing, so what the benchmarks time is the cost of reaching it.
class EmptyScript : public Script {
public:
    void Update() override {}
};
ComponentType<EmptyScript> emptyType("BenchEmptyScript");

class Looper : public Script {
public:
    // Never finishes: each resumption runs only as far as the next co_await, so one resume per
    // routine is the whole work of a frame.
    Routine loop() {
        for (;;) co_await nextFrame();
    }
};
ComponentType<Looper> looperType("BenchLooper");


// Times scene.update() alone; the one full step before the loop gets first-frame work out of the
// way.
void ScriptUpdates(benchmark::State& state) {
    Engine engine(bench::engineOptions());
    int n = int(state.range(0));
    engine.loadSceneWith("Bench", [n](Scene& s) {
        for (int i = 0; i < n; ++i) s.createObject("O")->addComponent<EmptyScript>();
        return std::string();
    });
    engine.step();
    Scene& scene = *engine.scene();
    for (auto _ : state) scene.update();
    state.SetItemsProcessed(state.iterations() * n);
    // The inverted rate is time divided by n times the iterations: 10000 scripts updated in 50
    // microseconds show as 5 ns each.
    state.counters["ns_per_script"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ScriptUpdates)->Arg(10000);

// The baseline: the same script objects, updated by a bare loop of virtual calls.
void PlainVirtualLoop(benchmark::State& state) {
    Engine engine(bench::engineOptions());
    int n = int(state.range(0));
    std::vector<Script*> objects;
    engine.loadSceneWith("Bench", [&](Scene& s) {
        for (int i = 0; i < n; ++i) objects.push_back(s.createObject("O")->addComponent<EmptyScript>());
        return std::string();
    });
    // Calling through a member pointer that DoNotOptimize hides from the compiler keeps every call
    // a real virtual one; otherwise it could be resolved early or inlined away.
    void (Script::*update)() = &Script::Update;
    benchmark::DoNotOptimize(update);
    for (auto _ : state)
        for (Script* o : objects) (o->*update)();
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_object"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlainVirtualLoop)->Arg(10000);

void RoutinesWaitingOneFrame(benchmark::State& state) {
    Engine engine(bench::engineOptions());
    int n = int(state.range(0));
    std::vector<Looper*> loopers;
    engine.loadSceneWith("Bench", [&](Scene& s) {
        for (int i = 0; i < n; ++i) loopers.push_back(s.createObject("O")->addComponent<Looper>());
        return std::string();
    });
    for (auto* l : loopers) l->startRoutine(l->loop());
    Scene& scene = *engine.scene();
    // Each pass hands resumeDue a new, higher frame number, 11 at first, so the one-frame waits
    // come due every time. The time argument can stay 0 because the loopers wait on frames only.
    uint64_t frame = 10;
    for (auto _ : state) scene.routines().resumeDue(++frame, 0);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_routine"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(RoutinesWaitingOneFrame)->Arg(1000);

// Runs the same scripts as ScriptUpdates but through engine.step(), so the gap between the two
// results is roughly what the rest of a frame costs.
void WholeFrame(benchmark::State& state) {
    Engine engine(bench::engineOptions());
    int n = int(state.range(0));
    engine.loadSceneWith("Bench", [n](Scene& s) {
        for (int i = 0; i < n; ++i) s.createObject("O")->addComponent<EmptyScript>();
        return std::string();
    });
    for (auto _ : state) engine.step();
}
BENCHMARK(WholeFrame)->Arg(10000);
}  // namespace

// Defines the main function that runs the registered benchmarks, so a program may contain it only
// once.
BENCHMARK_MAIN();
