// Loading and saving a preference file of many keys: both grow with the number of keys, not
// with its square.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"

using namespace sb;

namespace {
// The process id in the name keeps runs side by side off each other's file. The caller has to
// remove it.
std::string writeFile(int keys) {
    std::string file = "/tmp/stillbreath-bench-prefs-" + std::to_string(::getpid()) + ".json";
    Preferences::Values v;
    for (int i = 0; i < keys; ++i) v.ints["key." + std::to_string(i)] = i;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before anyone reads it.
    std::ofstream(file, std::ios::trunc) << Preferences::serialize(v);
    return file;
}

void PreferencesLoad(benchmark::State& state) {
    Log::setConsole(false);
    std::string file = writeFile(int(state.range(0)));
    for (auto _ : state) {
        // A new object per pass, so each one reads the file again; its destruction is timed too.
        Preferences p(file);
        benchmark::DoNotOptimize(p.getInt("key.1"));
    }
    std::filesystem::remove(file);
    std::filesystem::remove(file + ".lock");
    // Counted in keys, so linear growth shows as a similar rate at 10000 and 100000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PreferencesLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void PreferencesSave(benchmark::State& state) {
    Log::setConsole(false);
    std::string file = writeFile(int(state.range(0)));
    Preferences p(file);
    int i = 0;
    for (auto _ : state) {
        // The value differs on each pass, so there is always a change to save.
        p.setInt("key.0", ++i);
        benchmark::DoNotOptimize(p.save());
    }
    std::filesystem::remove(file);
    std::filesystem::remove(file + ".lock");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PreferencesSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace
