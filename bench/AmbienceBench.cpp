// What flickering lamps cost: switching one light on or off among a level's worth of lights,
// and a headless frame of 40 humming lamps, steady or each one flickering every few frames.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "game/ambience/FlickerLight.h"

using namespace sb;

namespace {

constexpr int kLamps = 40;

void SwitchLight(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    Engine engine(bench::engineOptions());
    std::vector<Light*> lights;
    engine.loadSceneWith("Bench", [&](Scene& s) {
        for (int i = 0; i < kLamps; ++i) lights.push_back(s.createObject("Lamp")->addComponent<Light>());
        return std::string();
    });
    engine.step();
    size_t i = 0;
    for (auto _ : state) {
        Light* light = lights[i++ % lights.size()];
        light->setEnabled(!light->enabled());
    }
}
BENCHMARK(SwitchLight);

// A frame of lamps that hum a looping clip; flickering, each switches every 3 to 6 frames.
void LampsFrame(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    bool flicker = state.range(0) != 0;
    Engine engine(bench::engineOptions());
    auto hum = std::make_shared<AudioClip>(22050, 1, std::vector<int16_t>(44100, 1000));
    engine.loadSceneWith("Bench", [&](Scene& s) {
        s.createObject("Ears")->addComponent<AudioListener>();
        for (int i = 0; i < kLamps; ++i) {
            GameObject* lamp = s.createObject("Lamp" + std::to_string(i));
            lamp->transform()->setPosition({float(i % 8) * 3, 2.8f, float(i / 8) * 3});
            if (flicker) {
                auto* f = lamp->addComponent<game::FlickerLight>();
                f->electricHumClip = hum;
                f->minOnTime = f->minOffTime = 0.05f;
                f->maxOnTime = f->maxOffTime = 0.1f;
            } else {
                lamp->addComponent<Light>();
                auto* source = lamp->addComponent<AudioSource>();
                source->clip = hum;
                source->loop = true;
                source->spatialBlend = 1;
            }
        }
        return std::string();
    });
    engine.step();
    for (auto _ : state) engine.step();
    state.counters["lamps"] = kLamps;
}
BENCHMARK(LampsFrame)->Arg(0)->Arg(1);

}  // namespace
