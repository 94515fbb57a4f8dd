// Cost of the UI per frame: a menu of N buttons with labels laid out and drawn into the overlay,
// one hit test under the pointer, and laying out a paragraph of text.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <string>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Overlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace sb;

namespace {


// A canvas with `count` buttons in a grid, each with a centred label.
void buildMenu(Engine& engine, int count) {
    engine.loadSceneWith("UiBench", [count](Scene& s) {
        GameObject* canvas = s.createObject("Canvas");
        canvas->addComponent<Canvas>();
        for (int i = 0; i < count; ++i) {
            GameObject* b = s.createObject("Button" + std::to_string(i), canvas->transform());
            auto* rt = b->addComponent<RectTransform>();
            rt->anchorMin = rt->anchorMax = {0, 1};
            rt->sizeDelta = {150, 40};
            rt->anchoredPosition = {90.0f + float(i % 8) * 155, -30.0f - float(i / 8) * 45};
            b->addComponent<Button>();
            GameObject* l = s.createObject("Label", b->transform());
            auto* lrt = l->addComponent<RectTransform>();
            lrt->anchorMin = {0, 0};
            lrt->anchorMax = {1, 1};
            lrt->sizeDelta = {0, 0};
            auto* text = l->addComponent<Text>();
            text->text = "Opção " + std::to_string(i);
            text->fontSize = 20;
            text->alignment = TextAlignment::MiddleCenter;
        }
        return std::string();
    });
}

void UiFrame(benchmark::State& state) {
    Engine engine(bench::engineOptions());
    buildMenu(engine, int(state.range(0)));
    engine.step();
    for (auto _ : state) engine.step();
    state.counters["quads"] = double(Overlay::frame().quads().size());
}
BENCHMARK(UiFrame)->Arg(16)->Arg(128);

void UiRaycast(benchmark::State& state) {
    Engine engine(bench::engineOptions());
    buildMenu(engine, int(state.range(0)));
    engine.step();
    UiSystem& ui = engine.scene()->system<UiSystem>();
    for (auto _ : state) benchmark::DoNotOptimize(ui.raycast({700, 400}));
}
BENCHMARK(UiRaycast)->Arg(16)->Arg(128);

void TextLayoutParagraph(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "A criação da ação não é fácil à noite. ";
    layoutText(text, 20, {500, 800}, TextAlignment::UpperLeft, true);  // bakes the atlas
    for (auto _ : state) benchmark::DoNotOptimize(layoutText(text, 20, {500, 800}, TextAlignment::UpperLeft, true));
}
BENCHMARK(TextLayoutParagraph);

}  // namespace
