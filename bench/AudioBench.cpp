// Frame cost of audio: moving sources that loop a clip and fire overlapping one-shots, on the
// sound device (OpenAL Soft's null driver unless ALSOFT_DRIVERS says otherwise) and silent.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"

using namespace sb;

namespace {

// Builds a mono sawtooth: each 50 samples climb from -10000 to 9600 in steps of 400, which at
// 22050 Hz repeats 441 times a second. 0.3 s gives 6615 samples.
std::shared_ptr<AudioClip> tone(float seconds) {
    int rate = 22050;
    std::vector<int16_t> samples(size_t(seconds * float(rate)));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i % 50) * 400 - 10000);
    return std::make_shared<AudioClip>(rate, 1, std::move(samples));
}

void AudioFrame(benchmark::State& state, bool silent) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Chosen before the engine is built below, and cleared in the other case so that a value from
    // outside does not silence the device run.
    if (silent) setenv("STILLBREATH_AUDIO", "off", 1);
    else unsetenv("STILLBREATH_AUDIO");
    Engine engine(bench::engineOptions());
    int n = int(state.range(0));
    auto loop = tone(1.0f), step = tone(0.3f);
    std::vector<AudioSource*> sources;
    engine.loadSceneWith("Bench", [&](Scene& s) {
        s.createObject("Ears")->addComponent<AudioListener>();
        for (int i = 0; i < n; ++i) {
            auto* src = s.createObject("Source")->addComponent<AudioSource>();
            src->clip = loop;
            src->loop = true;
            src->spatialBlend = 1;
            sources.push_back(src);
        }
        return std::string();
    });
    // The first frame is stepped outside the timed loop, so its one-off work is not measured.
    engine.step();
    uint64_t frame = 0;
    for (auto _ : state) {
        // The source's index shifts its footsteps: of 64 sources two or three fire in any one
        // frame, instead of all together every 25th.
        for (int i = 0; i < n; ++i) {
            AudioSource* src = sources[size_t(i)];
            src->transform()->setPosition({float(i % 10), 0, float(frame % 100) * 0.1f});
            src->pitch = 0.9f + 0.001f * float(frame % 200);
            // A footstep every 25 frames per source, shorter than the gap between two.
            if ((frame + uint64_t(i)) % 25 == 0) src->playOneShot(step, 0.5f);
        }
        engine.step();
        ++frame;
    }
    state.counters["sources"] = n;
    // Tells whether a device really opened, without which the two variants could not be compared.
    state.counters["on_device"] = engine.system<AudioDevice>()->isOpen() ? 1 : 0;
    unsetenv("STILLBREATH_AUDIO");
}

void AudioFrameOnDevice(benchmark::State& state) { AudioFrame(state, false); }
void AudioFrameSilent(benchmark::State& state) { AudioFrame(state, true); }
BENCHMARK(AudioFrameOnDevice)->Arg(16)->Arg(64);
BENCHMARK(AudioFrameSilent)->Arg(16)->Arg(64);

}  // namespace
