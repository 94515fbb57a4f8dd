// Drawing the furnished test room (8 lights, about 300 particles, an animated figure, fog and a
// vignette) at 1280x720 offscreen, one whole engine frame per iteration.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "bench/BenchSupport.h"
#include "engine/render/Renderer.h"

namespace {

void RenderFurnishedRoom(benchmark::State& state) {
    sb::EngineOptions o = sb::bench::engineOptions();
    o.renderOffscreen = true;
    o.seed = 1;
    o.screenWidth = 1280;
    o.screenHeight = 720;
    sb::Engine engine(o);
    if (auto error = engine.loadSceneNow("RenderTest"); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* renderer = engine.system<sb::Renderer>();
    engine.stepFrames(360);  // six seconds: the dust reaches its steady count
    if (!renderer->isDrawing()) {
        state.SkipWithError("no GL context");
        return;
    }
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine.step();
        glFinish();  // count the drawing, not just the queueing
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto& f = renderer->lastFrame();
    double frames = double(state.iterations());
    state.counters["fps"] = frames / seconds;
    state.counters["ms_per_frame"] = seconds * 1000 / frames;
    state.counters["lights"] = f.lights;
    state.counters["particles"] = f.particles;
    state.counters["meshes"] = f.meshesDrawn;
}
BENCHMARK(RenderFurnishedRoom)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
