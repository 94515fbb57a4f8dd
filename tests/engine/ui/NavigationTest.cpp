/*
 * Drives menus and an on-screen stick with scripted keys, pad buttons and touches, then checks
 * what became selected, pressed or drawn. Each test loads a scene, queues events through play and
 * steps the harness to let them arrive. Selection is read from the current EventSystem; presses
 * are read from the UiProbe, whose texts grow by the arg of a button's onClick entry. Menu tests
 * step once after loading so that the first selection is in place, and later checks often start
 * from the selection that earlier ones left.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Overlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/OnScreenStick.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiProbe.h"
#include "tests/support/Harness.h"

using namespace sb;
using sb::test::Harness;
using sb::test::UiProbe;

namespace {

// A menu of three buttons in a column and a slider beside the middle one; Back is not
// interactable and must be skipped.
const char* kMenu = R"({ "objects": [
  { "name": "Probe", "components": [ { "type": "UiProbe" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Play", "components": [ { "type": "RectTransform", "anchoredPosition": [0, 100], "sizeDelta": [200, 50] },
        { "type": "Button", "onClick": [ { "target": "Probe", "call": "Record", "arg": "play" } ] } ] },
    { "name": "Settings", "components": [ { "type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [200, 50] },
        { "type": "Button", "onClick": [ { "target": "Probe", "call": "Record", "arg": "settings" } ] } ] },
    { "name": "Back", "components": [ { "type": "RectTransform", "anchoredPosition": [0, -60], "sizeDelta": [200, 50] },
        { "type": "Button", "interactable": false } ] },
    { "name": "Quit", "components": [ { "type": "RectTransform", "anchoredPosition": [30, -150], "sizeDelta": [200, 50] },
        { "type": "Button", "onClick": [ { "target": "Probe", "call": "Record", "arg": "quit" } ] } ] },
    { "name": "Volume", "components": [ { "type": "RectTransform", "anchoredPosition": [300, 10], "sizeDelta": [200, 30] },
        { "type": "Slider", "value": 0.5 } ] } ] },
  { "name": "EventSystem", "components": [ { "type": "EventSystem", "firstSelected": "Canvas/Settings" } ] } ] })";

// An absent EventSystem and an empty selection both give an empty path, so a comparison fails with
// a message instead of following a null pointer.
std::string selectedPath() {
    GameObject* o = EventSystem::current() ? EventSystem::current()->selected() : nullptr;
    return o ? o->path() : "";
}

}  // namespace

TEST(UiNavigation, ArrowsAndPadMoveBetweenSelectablesAndPress) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(kMenu), "");
    h.step();
    EXPECT_EQ(selectedPath(), "Canvas/Settings") << "the first selected object";
    // Each step starts from the selection the previous one left, so the rows cannot be reordered.
    // From Settings at y 0, down passes Back at -60 and reaches Quit at (30, -150), although that
    // is not straight below. From Volume at (300, 10), up reaches Play at y 100, because Settings
    // at y 0 lies lower than the slider.
    struct Step {
        const char* input;
        const char* selected;
    } steps[] = {
        {"key UpArrow press", "Canvas/Play"},
        {"key UpArrow press", "Canvas/Play"},         // nothing above: stays
        {"pad button 11 press", "Canvas/Settings"},   // D-pad down
        {"pad button 11 press", "Canvas/Quit"},       // skips the non-interactable Back
        {"key UpArrow press", "Canvas/Settings"},
        {"pad button 13 press", "Canvas/Volume"},     // D-pad right
        {"key RightArrow press", "Canvas/Volume"},    // a selected slider takes left and right
        {"pad button 10 press", "Canvas/Play"},       // up from the slider: nearest above
    };
    for (auto& s : steps) {
        h.play(std::string("0 ") + s.input + "\n");
        h.step(3);
        EXPECT_EQ(selectedPath(), s.selected) << s.input;
    }
    // One RightArrow press on the slider moved it from 0.5 to 0.6. The pad press that brought the
    // selection there did not change the value as well.
    EXPECT_FLOAT_EQ(h.get<Slider>("Canvas/Volume")->value(), 0.6f);

    // Play is still selected from the last step, so pad button 0 presses it; the arrow then moves
    // to Settings and Return presses that.
    h.play("0 pad button 0 press\n0.1 key DownArrow press\n0.2 key Return press\n");
    h.run(0.3);
    EXPECT_EQ(h.get<UiProbe>("Probe")->texts, (std::vector<std::string>{"play", "settings"}));
}

TEST(UiNavigation, HeldDirectionRepeatsAndALockedPointerStopsMenuInput) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(kMenu), "");
    h.step();
    EventSystem::current()->setSelected(h.find("Canvas/Play"));
    // Held for 0.3 s, the key counts once, Play to Settings. The second hold lasts 0.6 s and
    // passes through Settings to Quit; nothing lies below Quit, so further repeats could not move
    // the selection.
    h.play("0 key DownArrow down\n0.3 key DownArrow up\n");
    h.run(0.3);
    EXPECT_EQ(selectedPath(), "Canvas/Settings") << "one move before the repeat delay";
    EventSystem::current()->setSelected(h.find("Canvas/Play"));
    h.play("0 pad button 11 down\n0.6 pad button 11 up\n");
    h.run(0.65);
    EXPECT_EQ(selectedPath(), "Canvas/Quit") << "held past the delay, it repeats";

    // Quit is selected and would record its arg on Return, so the empty list shows that the locked
    // pointer stopped the press, and the unchanged path shows that it stopped the arrow.
    Input::lockPointer();
    h.play("0 key UpArrow press\n0.1 key Return press\n");
    h.run(0.2);
    EXPECT_EQ(selectedPath(), "Canvas/Quit");
    EXPECT_TRUE(h.get<UiProbe>("Probe")->texts.empty());
}

TEST(UiNavigation, HidingTheSelectedControlsPanelSelectsWhatShowsInstead) {
    // Two panels; the one shown after the switch has firstSelected (Low) or not, in which case
    // its top-left control (High) is taken.
    const char* panels = R"({ "objects": [
      { "name": "Probe", "components": [ { "type": "UiProbe" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "A", "children": [
          { "name": "Go", "components": [ { "type": "RectTransform", "sizeDelta": [200, 50] }, { "type": "Button" } ] } ] },
        { "name": "B", "active": false, "children": [
          { "name": "High", "components": [ { "type": "RectTransform", "anchoredPosition": [0, 100], "sizeDelta": [200, 50] },
              { "type": "Button", "onClick": [ { "target": "Probe", "call": "Record", "arg": "high" } ] } ] },
          { "name": "Low", "components": [ { "type": "RectTransform", "anchoredPosition": [0, -100], "sizeDelta": [200, 50] },
              { "type": "Button", "onClick": [ { "target": "Probe", "call": "Record", "arg": "low" } ] } ] } ] } ] },
      { "name": "EventSystem", "components": [ { "type": "EventSystem", "firstSelected": "FIRST" } ] } ] })";
    // In the first case firstSelected is visible after the switch and is taken. In the second it
    // is the hidden Go itself, so the choice falls on High at y 100, above Low at y -100.
    struct Case {
        const char* firstSelected;
        const char* expected;
    } cases[] = {{"Canvas/B/Low", "Canvas/B/Low"}, {"Canvas/A/Go", "Canvas/B/High"}};
    for (auto& c : cases) {
        Harness h;
        std::string scene = panels;
        // The search is case-sensitive, so it passes over the key firstSelected and finds the five
        // capital letters of the value to replace.
        scene.replace(scene.find("FIRST"), 5, c.firstSelected);
        ASSERT_EQ(h.loadSceneText(scene), "");
        h.step();
        // Go is selected by hand because in the first case firstSelected names an object of the
        // inactive panel.
        EventSystem::current()->setSelected(h.find("Canvas/A/Go"));
        h.find("Canvas/A")->setActive(false);
        h.find("Canvas/B")->setActive(true);
        h.step();
        EXPECT_EQ(selectedPath(), c.expected) << "without any key";
        h.play("0 key Return press\n");
        h.step(2);
        EXPECT_EQ(h.get<UiProbe>("Probe")->texts,
                  std::vector<std::string>{std::string(c.expected) == "Canvas/B/Low" ? "low" : "high"});
    }
}

TEST(UiStick, ValuesStayWithinRangeAndFollowOneFinger) {
    Harness h;
    // Canvas scale 2 (2560x1440 against 1280x720): the range counts canvas units.
    h.input().setScreenSize(2560, 1440);
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Stick", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 200],
              "sizeDelta": [200, 200] },
            { "type": "OnScreenStick", "movementRange": 50 } ] } ] } ] })"),
              "");
    auto* stick = h.get<OnScreenStick>("Canvas/Stick");
    // Centre at (400, 400) in screen pixels; 50 canvas units are 100 pixels.
    struct Case {
        // x and y are the finger in screen pixels, h and v the expected reading: the offset from
        // the centre divided by 100. (450, 400) gives 50 / 100 = 0.5. A longer offset is cut to
        // length 1 with its direction kept, so (-900, -900) gives -0.7071 on both axes. (470, 470)
        // has length 0.99 and passes unchanged.
        float x, y, h, v;
    } cases[] = {
        {450, 400, 0.5f, 0}, {400, 300, 0, -1}, {2400, 400, 1, 0}, {-900, -900, -0.70710678f, -0.70710678f},
        {470, 470, 0.7f, 0.7f},
    };
    h.play("0 touch 4 down 400 400\n");
    h.step();
    for (auto& c : cases) {
        h.play("0 touch 4 move " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
        h.step();
        EXPECT_NEAR(stick->horizontal(), c.h, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(stick->vertical(), c.v, 1e-4) << c.x << "," << c.y;
        EXPECT_LE(std::abs(stick->horizontal()), 1.0f);
        EXPECT_LE(std::abs(stick->vertical()), 1.0f);
    }
    // A second finger neither takes the stick over nor releases it.
    h.play("0 touch 5 down 350 400\n0.05 touch 5 up\n");
    // Finger 5 lands on the stick, left of its centre. Taking over would read -0.5 and a release
    // would read 0; the 0.7 of the last case must remain.
    h.run(0.1);
    EXPECT_NEAR(stick->horizontal(), 0.7f, 1e-4);
    h.play("0 touch 4 up\n");
    h.step();
    EXPECT_EQ(stick->horizontal(), 0);
    EXPECT_EQ(stick->vertical(), 0);
    EXPECT_FALSE(stick->isHeld());
}

#include <functional>

TEST(UiNavigation, SelectedControlIsFramedAndNeverDrawnDarker) {
    Harness h;
    // Two grey buttons side by side (overlay x 390..590 and 690..890, y 335..385); the left one
    // is selected first, then the arrow key moves the selection right.
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Left", "components": [ { "type": "RectTransform", "anchoredPosition": [-150, 0], "sizeDelta": [200, 50] },
            { "type": "Image", "color": [0.4, 0.4, 0.4, 1] }, { "type": "Button" } ] },
        { "name": "Right", "components": [ { "type": "RectTransform", "anchoredPosition": [150, 0], "sizeDelta": [200, 50] },
            { "type": "Image", "color": [0.4, 0.4, 0.4, 1] }, { "type": "Button" } ] } ] },
      { "name": "EventSystem", "components": [ { "type": "EventSystem", "firstSelected": "Canvas/Left" } ] } ] })"),
              "");
    // Frame quads are picked out by this colour, read from the left button; the right one must use
    // the same colour for the second look to find its frame.
    const Color frame = h.get<Button>("Canvas/Left")->outlineColor;
    struct Look {
        float left, right;  // the buttons' drawn brightness
        // The bounds start inside out, so the first frame quad replaces both of them.
        Vec2 frameMin{1e9f}, frameMax{-1e9f};
        int frameQuads = 0;
    };
    auto look = [&] {
        Look l;
        for (const OverlayQuad& q : Overlay::frame().quads()) {
            // Frame colour is tested first, so a frame edge cannot pass for a button. Other quads
            // count as a button when they are exactly 200 wide, and 640, the middle of the
            // overlay, tells left from right.
            if (q.color == frame) {
                ++l.frameQuads;
                l.frameMin = glm::min(l.frameMin, q.min);
                l.frameMax = glm::max(l.frameMax, q.max);
            } else if (q.max.x - q.min.x == 200) {
                (q.min.x < 640 ? l.left : l.right) = q.color.r;
            }
        }
        return l;
    };
    h.step(2);
    Look first = look();
    EXPECT_GE(first.left, first.right);
    // The four quads together must reach 3 units beyond the left button on every side: 390 - 3 =
    // 387 and 385 + 3 = 388. A frame around the other button as well would raise the count and
    // widen the bounds.
    EXPECT_EQ(first.frameQuads, 4);
    EXPECT_EQ(first.frameMin, Vec2(387, 332));
    EXPECT_EQ(first.frameMax, Vec2(593, 388));
    h.play("0 key RightArrow press\n");
    h.step(3);
    ASSERT_EQ(selectedPath(), "Canvas/Right");
    Look second = look();
    // Equal brightness passes: selection may lighten a button or leave it as it is, but not make
    // it darker than the other.
    EXPECT_GE(second.right, second.left);
    EXPECT_EQ(second.frameQuads, 4);
    EXPECT_EQ(second.frameMin, Vec2(687, 332));
    EXPECT_EQ(second.frameMax, Vec2(893, 388));
}

TEST(UiShortcuts, KeysPressTheirButtonAndAreNotAlsoMenuInput) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
      { "name": "Probe", "components": [ { "type": "UiProbe" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "One", "components": [ { "type": "RectTransform", "anchoredPosition": [0, 100] },
            { "type": "Button", "onClick": [ { "target": "Probe", "call": "Record", "arg": "one" } ] },
            { "type": "KeyShortcut", "keys": ["Digit1", "F1"] } ] },
        { "name": "Enter", "components": [ { "type": "RectTransform", "anchoredPosition": [0, 0] },
            { "type": "Button", "onClick": [ { "target": "Probe", "call": "Record", "arg": "enter" } ] },
            { "type": "KeyShortcut", "keys": ["Return"] } ] },
        { "name": "Other", "components": [ { "type": "RectTransform", "anchoredPosition": [0, -100] },
            { "type": "Button", "onClick": [ { "target": "Probe", "call": "Record", "arg": "other" } ] } ] } ] },
      { "name": "EventSystem", "components": [ { "type": "EventSystem", "firstSelected": "Canvas/Other" } ] } ] })"),
              "");
    h.step();
    auto& texts = h.get<UiProbe>("Probe")->texts;
    // What before changes stays changed for later steps. In the last one Enter is still not
    // interactable and the pointer is locked, so Return finds neither a shortcut that can press
    // nor a menu that listens, and only Digit1 records one.
    struct Step {
        const char* label;
        std::function<void()> before;
        const char* input;
        std::vector<std::string> pressed;
    } steps[] = {
        {"either key of a shortcut", [] {}, "key Digit1 press\n0.1 key F1 press", {"one", "one"}},
        {"Return presses its shortcut's button, not the selected one", [] {}, "key Return press", {"enter"}},
        {"a shortcut that cannot press leaves the key to the menu",
         [&] { h.get<Button>("Canvas/Enter")->interactable = false; }, "key Return press", {"other"}},
        {"nor does one on an inactive object", [&] { h.find("Canvas/One")->setActive(false); }, "key Digit1 press", {}},
        {"with the pointer locked, as in play",
         [&] {
             // The previous step hid One, which must be active again for Digit1 to press it.
             h.find("Canvas/One")->setActive(true);
             Input::lockPointer();
         },
         "key Digit1 press\n0.1 key Return press", {"one"}},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.label);
        texts.clear();
        s.before();
        // The prefix gives the first event its time; a second event in the same text brings its
        // own 0.1, which the 0.2 s run covers.
        h.play(std::string("0 ") + s.input + "\n");
        h.run(0.2);
        EXPECT_EQ(texts, s.pressed);
    }
}
