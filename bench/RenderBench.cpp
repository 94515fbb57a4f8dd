// Drawing at 1280x720 offscreen, one whole engine frame per iteration: the furnished test room
// (8 lights, about 300 particles, an animated figure, fog and a vignette) and the first level
// seen from the player's eyes at a few places along the way through it.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>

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
               const std::vector<Viewpoint>& viewpoints = {}) {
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
    engine.stepFrames(warmUpFrames);
    if (!renderer->isDrawing()) {
        state.SkipWithError("no GL context");
        return;
    }
    sb::GameObject* player = viewpoints.empty() ? nullptr : engine.scene()->find("Player");
    long long frame = 0;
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
    const auto& f = renderer->lastFrame();
    double frames = double(state.iterations());
    state.counters["fps"] = frames / seconds;
    state.counters["ms_per_frame"] = seconds * 1000 / frames;
    state.counters["lights"] = f.lights;
    state.counters["particles"] = f.particles;
    state.counters["meshes"] = f.meshesDrawn;
}

void RenderFurnishedRoom(benchmark::State& state) {
    drawScene(state, "RenderTest", 360);  // six seconds: the dust reaches its steady count
}
BENCHMARK(RenderFurnishedRoom)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void RenderFirstLevel(benchmark::State& state) {
    // The reception from the door, the corridor, the lab, the north corridor, the lift lobby.
    drawScene(state, "Level_01", 60,
              {{{0, 1, 1.5f}, 0}, {{0, 1, 10}, 0}, {{3, 1, 12}, 45}, {{-8, 1, 22.75f}, 90}, {{15, 1, 23}, 90}});
}
BENCHMARK(RenderFirstLevel)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
