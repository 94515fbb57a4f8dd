// Drawing at 1280x720 offscreen, one whole engine frame per iteration: the furnished test room
// (8 lights, about 300 particles, an animated figure, fog and a vignette), the same room textured
// and shadowed, and the first level seen from the player's eyes at a few places along the way.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <optional>
#include <ctime>

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "bench/BenchSupport.h"
#include "engine/render/Renderer.h"

namespace {

struct Viewpoint {
    sb::Vec3 position;
    float yaw;
};

// Runs `scene` and times its frames; with viewpoints, the player is put at each in turn.
void drawScene(benchmark::State& state, const char* scene, int warmUpFrames,
               const std::vector<Viewpoint>& viewpoints = {}, std::optional<sb::ShadowQuality> shadows = {}) {
    sb::EngineOptions o = sb::bench::engineOptions();
    o.renderOffscreen = true;
    o.seed = 1;
    o.screenWidth = 1280;
    o.screenHeight = 720;
    sb::Engine engine(o);
    if (auto error = engine.loadSceneNow(scene); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* renderer = engine.system<sb::Renderer>();
    if (shadows) renderer->setShadowQuality(*shadows);
    engine.stepFrames(warmUpFrames);
    if (!renderer->isDrawing()) {
        state.SkipWithError("no GL context");
        return;
    }
    sb::GameObject* player = viewpoints.empty() ? nullptr : engine.scene()->find("Player");
    long long frame = 0;
    // The process's CPU time as well: a software rasteriser's threads are what a frame costs,
    // and they count the same however busy the machine is with other work.
    auto cpuNow = [](clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
        timespec t{};
        clock_gettime(clock, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    // And this thread's alone: the game, and the driver's work before the rasteriser's threads
    // can start, which no number of cores shortens.
    double cpuStart = cpuNow(), mainStart = cpuNow(CLOCK_THREAD_CPUTIME_ID);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (player && frame % 30 == 0) {
            const Viewpoint& v = viewpoints[size_t(frame / 30) % viewpoints.size()];
            player->transform()->setPosition(v.position);
            player->transform()->setEulerAngles({0, v.yaw, 0});
        }
        ++frame;
        engine.step();
        glFinish();  // count the drawing, not just the queueing
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = cpuNow() - cpuStart, mainCpu = cpuNow(CLOCK_THREAD_CPUTIME_ID) - mainStart;
    const auto& f = renderer->lastFrame();
    double frames = double(state.iterations());
    state.counters["fps"] = frames / seconds;
    state.counters["ms_per_frame"] = seconds * 1000 / frames;
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / frames;
    state.counters["main_cpu_ms_per_frame"] = mainCpu * 1000 / frames;
    state.counters["lights"] = f.lights;
    state.counters["particles"] = f.particles;
    state.counters["meshes"] = f.meshesDrawn;
    state.counters["shadowed_lights"] = f.shadowedLights;
    state.SetLabel(std::string("shadows ") + sb::shadowQualityName(renderer->shadowQuality()));
}

void RenderFurnishedRoom(benchmark::State& state) {
    drawScene(state, "RenderTest", 360);  // six seconds: the dust reaches its steady count
}
BENCHMARK(RenderFurnishedRoom)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The same room with its surfaces textured and its lights casting (a spot, the night through the
// window and a ceiling lamp as the key light), at the renderer's own choice of shadows (-1) and
// at high (3).
void RenderShadowedRoom(benchmark::State& state) {
    std::optional<sb::ShadowQuality> shadows;
    if (state.range(0) >= 0) shadows = sb::ShadowQuality(state.range(0));
    drawScene(state, "RenderShadows", 360, {}, shadows);
}
BENCHMARK(RenderShadowedRoom)->Arg(-1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The first level at the quality the renderer picks for this machine (argument -1), or at each
// shadow quality from off (0) to high (3).
void RenderFirstLevel(benchmark::State& state) {
    std::optional<sb::ShadowQuality> shadows;
    if (state.range(0) >= 0) shadows = sb::ShadowQuality(state.range(0));
    // The reception from the door, the corridor, the lab, the north corridor, the lift lobby.
    drawScene(state, "Level_01", 60,
              {{{0, 1, 1.5f}, 0}, {{0, 1, 10}, 0}, {{3, 1, 12}, 45}, {{-8, 1, 22.75f}, 90}, {{15, 1, 23}, 90}}, shadows);
}
// Thirty frames at each place in every run, so runs compare.
BENCHMARK(RenderFirstLevel)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(150)->UseRealTime();

}  // namespace
