/*
 * Checks which object receives a press when controls overlap, are inactive or refuse input, and
 * when a press counts as a click. Most tests share kOverlapScene, where each button records its
 * own word in the probe, so the recorded texts tell who was clicked. Input comes as touches and
 * mouse presses at positions, or as scripted clicks that name an object's path. The last test uses
 * a HoldProbe instead, which counts downs and ups separately. Scripts only take effect as the
 * harness steps, so every check follows a step or run.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiProbe.h"
#include "tests/support/Harness.h"

using namespace sb;
using sb::test::Harness;
using sb::test::HoldProbe;
using sb::test::UiProbe;

namespace {

// 1280x720 at scale 1: Under spans x 540..740, Over 640..840 (drawn later, with a label that is
// itself a raycast target), Hidden is an inactive panel over everything.
const char* kOverlapScene = R"({ "objects": [
  { "name": "Probe", "components": [ { "type": "UiProbe" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Under", "components": [
        { "type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [200, 100] },
        { "type": "Button", "onClick": [ { "target": "Probe", "call": "Record", "arg": "under" } ] } ] },
    { "name": "Over", "components": [
        { "type": "RectTransform", "anchoredPosition": [100, 0], "sizeDelta": [200, 100] },
        { "type": "Button", "onClick": [ { "target": "Probe", "call": "Record", "arg": "over" } ] } ],
      "children": [ { "name": "Label", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
        { "type": "Text", "text": "Over", "raycastTarget": true } ] } ] },
    { "name": "Off", "components": [
        { "type": "RectTransform", "anchoredPosition": [-400, 200], "sizeDelta": [200, 100] },
        { "type": "Button", "interactable": false,
          "onClick": [ { "target": "Probe", "call": "Record", "arg": "off" } ] } ] },
    { "name": "Hidden", "active": false, "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
        { "type": "Image" } ],
      "children": [ { "name": "Cover", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
        { "type": "Button", "onClick": [ { "target": "Probe", "call": "Record", "arg": "hidden" } ] } ] } ] } ] } ] })";

// Taps once and returns the words recorded by that tap alone, as the probe is emptied first. Needs
// a loaded scene with a Probe object.
std::vector<std::string> tapAt(Harness& h, float x, float y) {
    auto* probe = h.get<UiProbe>("Probe");
    probe->texts.clear();
    h.play("0 touch 3 down " + std::to_string(x) + " " + std::to_string(y) + "\n0.05 touch 3 up\n");
    // Has to carry the scene past the release at 0.05, since a button records its word on the
    // release.
    h.step(6);
    return probe->texts;
}

}  // namespace

// All three points at y 360 lie within the buttons' height, 310..410, so x alone decides: 600 is
// only in Under, 700 in both, 800 only in Over.
TEST(UiPointer, TopmostActiveTargetTakesTheClick) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(kOverlapScene), "");
    h.step();
    struct Case {
        float x, y;
        // Empty means that no button may react.
        std::vector<std::string> expected;
    } cases[] = {
        {600, 360, {"under"}},  // only Under
        {700, 360, {"over"}},   // both: Over is drawn later; its label passes the click up
        {800, 360, {"over"}},
        {240, 560, {}},         // the non-interactable button
        {1000, 100, {}},        // nothing there; the inactive panel takes nothing
    };
    for (auto& c : cases) EXPECT_EQ(tapAt(h, c.x, c.y), c.expected) << c.x << "," << c.y;

    // Once the panel is active it covers everything.
    h.find("Canvas/Hidden")->setActive(true);
    // The same point gave "under" before. Activating the parent is enough to bring in its child
    // Cover, whose button is drawn last and so lies on top.
    EXPECT_EQ(tapAt(h, 600, 360), std::vector<std::string>{"hidden"});
}

// A click by path needs no position but keeps the rules of a real one: the object must exist, be
// active and be interactable.
TEST(UiPointer, ScriptedClicksFollowActivityAndInteractable) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(kOverlapScene), "");
    auto* probe = h.get<UiProbe>("Probe");
    h.play("0 click Canvas/Under\n0 click Canvas/Off\n0 click Canvas/Hidden/Cover\n0 click Canvas/Nowhere\n");
    h.step(2);
    // Of the four clicks only Under's gets through. Off refuses input, Cover sits in an inactive
    // panel, and the unknown path is reported in the log without stopping the others.
    EXPECT_EQ(probe->texts, std::vector<std::string>{"under"});
    EXPECT_TRUE(h.log().contains("ui: click: no object at \"Canvas/Nowhere\""));

    // Changing the flag at run time is enough; the scene need not be reloaded.
    h.get<Button>("Canvas/Off")->interactable = true;
    h.play("0 click Canvas/Off\n");
    h.step(2);
    EXPECT_EQ(probe->texts.back(), "off");
}

// Presses on Under but lets go at (1000, 100), where there is nothing, so no click may result. The
// mouse part then uses the same starting point to show that a press and release in place does
// click.
TEST(UiPointer, ClickNeedsTheReleaseOverThePressedObject) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(kOverlapScene), "");
    auto* probe = h.get<UiProbe>("Probe");
    h.play("0 touch 1 down 600 360\n0.05 touch 1 move 1000 100\n0.1 touch 1 up\n");
    h.step(10);
    EXPECT_TRUE(probe->texts.empty());

    // The mouse clicks as a finger does, but not while the pointer is locked.
    h.input().setPointerPosition({600, 360});
    h.play("0 key Mouse0 press\n");
    h.step(3);
    EXPECT_EQ(probe->texts, std::vector<std::string>{"under"});
    // The pointer still rests over Under, so only the lock can keep the second press from adding
    // to the one recorded text.
    Input::lockPointer();
    h.play("0 key Mouse0 press\n");
    h.step(3);
    EXPECT_EQ(probe->texts.size(), 1u);
}

// Two fingers press one button, and the runs stop at 0.05, 0.25, 0.35 and 0.6 seconds, between the
// scripted events. Both downs and both ups must reach the component, whatever its held state.
TEST(UiPointer, HoldButtonIsReleasedByTheFirstFingerUp) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Hold", "components": [
            { "type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [200, 200] },
            { "type": "Image" }, { "type": "HoldProbe" } ] } ] } ] })"),
              "");
    auto* hold = h.get<HoldProbe>("Canvas/Hold");
    h.play(
        "0 touch 1 down 620 360\n"
        "0.1 touch 2 down 660 360\n"
        "0.2 touch 1 move 100 100\n"  // a finger moved off still sends its up to the button
        "0.3 touch 1 up\n"
        "0.5 touch 2 up\n");
    h.run(0.05);
    EXPECT_TRUE(hold->isHeld);
    h.run(0.2);
    EXPECT_TRUE(hold->isHeld);
    // At 0.25 finger 1 has already moved to (100, 100), outside the button, and the hold goes on.
    EXPECT_EQ(hold->downs, 2);
    h.run(0.1);
    // At 0.35 finger 2 is still down, yet the button no longer counts as held.
    EXPECT_FALSE(hold->isHeld) << "the first finger up releases it";
    EXPECT_EQ(hold->ups, 1);
    h.run(0.25);
    // The later release is delivered too, though the hold had already ended.
    EXPECT_EQ(hold->ups, 2);
}
