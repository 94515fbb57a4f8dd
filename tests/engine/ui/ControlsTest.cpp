/*
 * Checks UI controls and the operations a scene file binds to their events, by loading scenes as
 * text and driving them through code or scripted input. A shared scene wires a button, a slider
 * and a dropdown to one probe component, which records the calls it receives; the tests compare
 * those records with the controls' own state. Each harness loads its scene afresh, so counts start
 * at zero, but within a test they add up and the order of steps matters.
 */
#include <gtest/gtest.h>

#include "engine/data/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiProbe.h"
#include "tests/support/Harness.h"

using namespace sb;
using sb::test::Harness;
using sb::test::UiProbe;

namespace {

// Slider x 490..790 at y 500 (its handle, 21 wide, travels inside it); dropdown x 540..740, y 338..382 (its list opens below).
const char* kControls = R"({ "objects": [
  { "name": "Probe", "components": [ { "type": "UiProbe" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Go", "components": [
        { "type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [200, 60] },
        { "type": "Button", "onClick": [ { "target": "Probe", "call": "Count" },
                                         { "target": "Probe", "call": "UiProbe.Record", "arg": 7 } ] } ] },
    { "name": "Volume", "components": [
        { "type": "RectTransform", "anchoredPosition": [0, 140], "sizeDelta": [300, 30] },
        { "type": "Slider", "value": 0.5, "minValue": 0, "maxValue": 2,
          "onValueChanged": [ { "target": "Probe", "call": "TakeFloat" } ] } ] },
    { "name": "Language", "components": [
        { "type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [200, 44] },
        { "type": "Dropdown", "options": ["English", "Português", "Third"], "value": 1,
          "onValueChanged": [ { "target": "Probe", "call": "TakeInt" }, { "target": "Probe", "call": "Record" } ] } ] } ] },
  { "name": "EventSystem", "components": [ { "type": "EventSystem" } ] } ] })";

}  // namespace

// Puts one faulty binding at a time into a button's onClick and expects loading to fail with a
// message that names both the place and the fault. Record without an "arg" is an error here
// because a click carries no value; the same binding on the dropdown in kControls loads, since
// that event supplies one.
TEST(UiEvents, BindingsAreCheckedWhenTheSceneLoads) {
    struct Case {
        const char* binding;
        const char* message;
    } cases[] = {
        {R"({ "target": "Nobody", "call": "Count" })", "no object at \"Nobody\""},
        {R"({ "target": "Probe", "call": "Vanish" })", "no component of 'Probe' has an operation \"Vanish\""},
        {R"({ "target": "Probe", "call": "Slider.Count" })", "'Probe' has no Slider with an operation \"Count\""},
        {R"({ "target": "Probe", "call": "Count", "arg": "1" })", "operation \"Count\" takes no argument"},
        {R"({ "target": "Probe", "call": "Record" })", "operation \"Record\" needs an \"arg\""},
        {R"({ "target": "Probe", "call": "TakeInt", "arg": "two" })", "takes a number"},
        {R"({ "target": "Probe", "call": "TakeInt", "arg": 1.5 })", "takes a whole number"},
        {R"({ "target": "Probe", "cal": "Count" })", "unknown key \"cal\""},
    };
    for (auto& c : cases) {
        // A new harness for each case, so the null scene checked at the end can't be affected by
        // an earlier load.
        Harness h;
        std::string scene = std::string(R"({ "objects": [ { "name": "Probe", "components": [ { "type": "UiProbe" } ] },
          { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
            { "name": "Go", "components": [ { "type": "Button", "onClick": [ )") +
                            c.binding + " ] } ] } ] } ] }";
        std::string error = h.loadSceneText(scene, "Bad");
        EXPECT_NE(error.find("Bad.json: object 'Canvas/Go', component 'Button', field 'onClick'"), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(h.engine().scene(), nullptr) << "a bad file loads nothing";
    }
}

TEST(UiEvents, RemovingRunTimeHandlersKeepsTheScenes) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(kControls), "");
    auto* probe = h.get<UiProbe>("Probe");
    auto* go = h.get<Button>("Canvas/Go");
    int runtime = 0;
    // Adds 1 while the later handler adds 10, so the total tells which ones ran: 1 + 10 = 11,
    // where a first handler that survived the removal would give 12.
    go->onClick.addListener([&] { ++runtime; });
    go->press();
    EXPECT_EQ(probe->clicks, 1);
    EXPECT_EQ(probe->texts, std::vector<std::string>{"7"});
    EXPECT_EQ(runtime, 1);

    go->onClick.removeAllListeners();
    go->onClick.addListener([&] { runtime += 10; });
    go->press();
    EXPECT_EQ(probe->clicks, 2) << "the file's bindings stay";
    EXPECT_EQ(runtime, 11) << "only the handler added after the removal runs";

    // The dump writes the file's bindings, never the run-time ones.
    Json dump = h.engine().dumpScene();
    // Without this flag the loop would pass unnoticed if the dump held no Canvas/Go at all.
    bool found = false;
    for (auto& o : dump["objects"]) {
        if (o["path"] != "Canvas/Go") continue;
        found = true;
        // Index 1 is the Button, since the RectTransform comes first in the scene. Comparing the
        // dumped text also fixes the order of the keys: target, call, arg.
        EXPECT_EQ(o["components"][1]["fields"]["onClick"].dump(),
                  R"([{"target":"Probe","call":"Count"},{"target":"Probe","call":"UiProbe.Record","arg":7}])");
    }
    EXPECT_TRUE(found);
}

TEST(UiControls, SliderNotifiesAndDropdownCanBeSetSilently) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(kControls), "");
    auto* probe = h.get<UiProbe>("Probe");
    auto* slider = h.get<Slider>("Canvas/Volume");
    auto* dropdown = h.get<Dropdown>("Canvas/Language");
    EXPECT_FLOAT_EQ(slider->value(), 0.5f) << "the file's value, clamped once the range is known";
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_TRUE(probe->floats.empty() && probe->ints.empty()) << "loading notifies nobody";

    float heard = -1;
    slider->onValueChanged.addListener([&](float v) { heard = v; });
    slider->setValue(1.25f);
    EXPECT_EQ(probe->floats, std::vector<float>{1.25f});
    EXPECT_FLOAT_EQ(heard, 1.25f);
    // The change from 1.25 to 2 is still notified, and the probe hears the clamped 2 rather than
    // the 9 asked for. That makes two entries in floats, the count the next two calls must leave
    // alone.
    slider->setValue(9);  // clamped to the range
    EXPECT_FLOAT_EQ(slider->value(), 2);
    EXPECT_FLOAT_EQ(probe->floats.back(), 2);
    slider->setValue(2);  // no change, no notice
    slider->setValueWithoutNotify(0.25f);
    EXPECT_EQ(probe->floats.size(), 2u);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // With whole numbers on, 1.6 is rounded to 2, not cut to 1.
    slider->wholeNumbers = true;
    slider->setValue(1.6f);
    EXPECT_FLOAT_EQ(slider->value(), 2);

    // Moves off the loaded value 1 without telling the probe, so the 2 set next is the first entry
    // in ints.
    dropdown->setValueWithoutNotify(0);
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_TRUE(probe->ints.empty());
    dropdown->setValue(2);
    EXPECT_EQ(probe->ints, std::vector<int>{2});
    EXPECT_EQ(probe->texts, std::vector<std::string>{"2"}) << "a valued event passes its value as text too";
    // Three options give indexes 0 to 2, so 7 ends at 2.
    dropdown->setValue(7);
    EXPECT_EQ(dropdown->value(), 2) << "clamped to the options";
}

// The handle's centre travels from 500.5 to 779.5, half its 21 width inside each end, which leaves
// 279 of track. A finger at 570.25 is 69.75 along, a quarter, so the value is 0.25 * 2 = 0.5; at
// 709.75 it is 209.25 along, three quarters, giving 1.5. Each run stops midway between two
// scripted events, at 0.05, 0.15, 0.25 and 0.35 s, so a check never falls on the moment of an
// event.
TEST(UiControls, SliderFollowsADraggingFinger) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(kControls), "");
    auto* slider = h.get<Slider>("Canvas/Volume");
    h.play("0 touch 1 down 570.25 500\n0.1 touch 1 move 709.75 505\n0.2 touch 1 move 2000 500\n0.3 touch 1 up\n");
    h.run(0.05);
    EXPECT_TRUE(slider->dragging());
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);  // a quarter of the track
    h.run(0.1);
    EXPECT_FLOAT_EQ(slider->value(), 1.5f);
    h.run(0.1);
    EXPECT_FLOAT_EQ(slider->value(), 2) << "stops at the end of the track";
    h.run(0.1);
    EXPECT_FALSE(slider->dragging());
}

TEST(UiControls, DropdownOpensAListToChooseFrom) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(kControls), "");
    auto* probe = h.get<UiProbe>("Probe");
    auto* dropdown = h.get<Dropdown>("Canvas/Language");
    h.play("0 click Canvas/Language\n");
    h.step(2);
    ASSERT_TRUE(dropdown->isExpanded());
    // Items 44 high below y 338: "English" 294..338, "Português" 250..294, "Third" 206..250.
    EXPECT_EQ(dropdown->itemAt({640, 320}), 0);
    EXPECT_EQ(dropdown->itemAt({640, 210}), 2);
    // y 230 lies inside "Third" (206..250), so letting go there chooses index 2 and closes the
    // list.
    h.play("0 touch 1 down 640 230\n0.05 touch 1 up\n");
    h.run(0.1);
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(probe->ints, std::vector<int>{2});

    // A press outside an open list closes it and reaches nothing under it.
    h.play("0 click Canvas/Language\n0.1 touch 1 down 640 160\n0.15 touch 1 up\n");
    // The press at y 160 is below the list's lower edge at 206 and on the middle of Go, which
    // spans 130..190. A press that passed through the closing list would therefore show up in the
    // probe's clicks.
    h.run(0.2);
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(probe->clicks, 0) << "the Go button below the list was not pressed";
    EXPECT_EQ(dropdown->value(), 2);

    // Enter opens it, the arrows move through it, Enter chooses.
    h.play("0 key Return press\n0.1 key UpArrow press\n0.2 key Return press\n");
    // The keys name no target, so this part depends on the dropdown still being the selected
    // control after the clicks above. The list opens at the current index 2, and one step up
    // reaches 1.
    h.run(0.3);
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(dropdown->value(), 1);
    // Just two entries: closing the list by pressing outside it added none.
    EXPECT_EQ(probe->ints, (std::vector<int>{2, 1}));
}
