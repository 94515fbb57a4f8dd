/*
 * Checks how raw input turns into axes, buttons, touch phases and one-frame key edges, first on a
 * bare InputState and then through text scripts played into an engine. The InputState tests call
 * beginFrame themselves, and its place among the calls matters, because it ends key edges and
 * advances touch phases. The script tests parse text into InputEvent lists that reach the engine
 * as the harness steps it, and read the results through the static Input functions. Steps last
 * 1/60 s, so the step counts decide which script lines are due.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "tests/support/Harness.h"

using namespace sb;

TEST(InputState, AxesTakeTheStrongestSourceAndKeysKnowTheirFrame) {
    InputState in;
    ASSERT_EQ(in.loadConfig(std::string(STILLBREATH_CONTENT_DIR) + "/input.json"), "");
    in.beginFrame();
    in.setKey(KeyCode::W, true);
    EXPECT_EQ(in.axis("Vertical"), 1);
    EXPECT_TRUE(in.keyDown(KeyCode::W));
    // Starting a frame ends the down edge but keeps the held state, so key stays true while
    // keyDown turns false.
    in.beginFrame();
    EXPECT_TRUE(in.key(KeyCode::W));
    EXPECT_FALSE(in.keyDown(KeyCode::W));
    in.setGamepadAxis(GamepadAxis::LeftY, -0.1f);  // inside the dead zone
    EXPECT_EQ(in.axis("Vertical"), 1);
    in.setKey(KeyCode::W, false);
    EXPECT_TRUE(in.keyUp(KeyCode::W));
    EXPECT_EQ(in.axis("Vertical"), 0);
    in.setGamepadAxis(GamepadAxis::RightX, 1);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 1);
    in.addMouseDelta(Vec2(40, -10));
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 4);  // 40 px * 0.1 beats the stick
    // InputState keeps the sign it is given: -10 px * 0.1 = -1. A source that counts y downwards
    // has to flip it before calling addMouseDelta.
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), -1);
    in.setKey(KeyCode::LeftControl, true);
    EXPECT_TRUE(in.button("Fire1"));
    EXPECT_TRUE(in.buttonDown("Fire1"));
    // An unknown axis name reads as 0 instead of failing.
    EXPECT_EQ(in.axis("Nonexistent"), 0);
}

TEST(InputState, TouchPhasesFollowTheFinger) {
    InputState in;
    in.beginFrame();
    in.touchDown(1, Vec2(900, 400));
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    in.touchMove(1, Vec2(910, 395));
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(10, -5));
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(0));
    // A lifted finger stays listed as Ended for the rest of its frame, so readers can see the
    // release; the next beginFrame drops it.
    in.touchUp(1, Vec2(910, 395));
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    in.beginFrame();
    EXPECT_TRUE(in.touches().empty());
}

TEST(ScriptedInput, RefusesBadLinesWithTheirNumber) {
    // Each script is paired with a fragment its error must contain. Blank lines count towards the
    // line number, and nan needs its own rows because it compares false with both ends of a range.
    const std::pair<const char*, const char*> cases[] = {
        {"0 key Shift down", "script:1: unknown key"},
        {"\n\n1.0 jump", "script:3: unknown event \"jump\""},
        {"x key W down", "expected a time"},
        {"-1 quit", "time must be from 0 to 1000000 seconds"},
        {"1e300 quit", "time must be from 0 to 1000000 seconds"},
        {"1 mouse 1e39 0", "mouse DX DY out of range (from -1000000 to 1000000)"},
        {"1 axis Mouse X nan", "axis value out of range"},
        {"1 axis Horizontal inf", "axis value out of range"},
        {"1 touch 1 down 1e7 5", "pixel X Y out of range"},
        {"1 touch 1 up 5 -1e30", "pixel X Y out of range"},
        {"1 key W sideways", "expected down, up or press"},
        {"1 touch 1 down 10", "expected pixel X Y"},
        {"1 pad button 99 press", "out of range"},
        {"1 pad axis LeftZ 1", "unknown pad axis \"LeftZ\""},
        {"1 pad axis LeftY 1.5", "expected a pad axis value from -1 to 1"},
        {"1 pad axis LeftY nan", "expected a pad axis value from -1 to 1"},
        {"1 pad stick", "expected pad button N or pad axis NAME VALUE"},
        {"1 screenshot ../../x", "letters, digits"},
        {"1 mouse 1 2 3", "unexpected \"3\""},
    };
    for (auto& [text, message] : cases) {
        std::vector<InputEvent> events;
        std::string error = ScriptedInput::parse(text, "script", events);
        EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
    }
}

TEST(ScriptedInput, AppliesEventsInTheFirstFrameThatReachesThem) {
    test::Harness h;
    h.buildScene([](Scene& s) { s.createObject("A"); });
    h.play(R"(
        # comment line
        0.0   key W down
        0.05  key E press          # down this frame, up the next
        0.05  axis Mouse X 0.5
        0.05  button Fire1 down
        0.10  key W up
        0.10  touch 1 down 900 400
        0.12  touch 1 move 950 410
        0.12  pad axis RightX 0.6
        0.15  quit
    )");
    h.step();  // frame starting at t = 0
    EXPECT_TRUE(Input::getKey(KeyCode::W));
    EXPECT_FALSE(Input::getKey(KeyCode::E));
    h.step(3);  // frames at 1/60, 2/60: not yet; the one at 3/60 = 0.05 applies
    EXPECT_TRUE(Input::getKeyDown(KeyCode::E));
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0.5f);
    EXPECT_TRUE(Input::getButton("Fire1"));
    // The frame at 4/60, where the release half of the press arrives.
    h.step();
    EXPECT_TRUE(Input::getKeyUp(KeyCode::E));
    EXPECT_FALSE(Input::getKey(KeyCode::E));
    // Frames at 5/60 and 6/60; the second reaches 0.10.
    h.step(2);  // t = 0.1
    EXPECT_FALSE(Input::getKey(KeyCode::W));
    ASSERT_EQ(Input::touches().size(), 1u);
    // Two steps are needed: 7/60 = 0.117 falls short of 0.12, and 8/60 = 0.133 passes it.
    h.step(2);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Moved);
    // A stick stands where it was put, read through its dead zone of 0.15.
    EXPECT_NEAR(Input::getAxis("Mouse X"), (0.6f - 0.15f) / 0.85f, 1e-5);
    EXPECT_FALSE(h.engine().quitRequested());
    // Frames at 9/60 = 0.15 and 10/60.
    h.step(2);
    EXPECT_TRUE(h.engine().quitRequested());
    EXPECT_NEAR(Input::getAxis("Mouse X"), (0.6f - 0.15f) / 0.85f, 1e-5) << "until the next line for it";
}

TEST(ScriptedInput, EventsAppendedWhilePlayingApplyInTheirFrames) {
    test::Harness h;
    h.buildScene([](Scene& s) { s.createObject("A"); });
    auto parse = [](const char* text) {
        std::vector<InputEvent> events;
        // EXPECT and not ASSERT, since a failed ASSERT returns no value and this lambda must
        // return the events.
        EXPECT_EQ(ScriptedInput::parse(text, "more", events), "");
        return events;
    };
    ScriptedInput script(parse("0 key W down\n0.1 key W up"));
    script.attach(h.engine());
    h.step(2);
    EXPECT_TRUE(Input::getKey(KeyCode::W));
    // Before an event still to come, and already due: it applies in the next frame.
    script.append(parse("0.01 key E press"));
    // The frame at 2/60 = 0.033, already past the appended 0.01.
    h.step();
    EXPECT_TRUE(Input::getKeyDown(KeyCode::E));
    h.step();
    EXPECT_FALSE(Input::getKey(KeyCode::E)) << "a press lasts one frame";
    EXPECT_TRUE(Input::getKey(KeyCode::W));
    // Frames at 4/60, 5/60 and 6/60.
    h.step(3);  // the frame at 0.1
    EXPECT_FALSE(Input::getKey(KeyCode::W));
    EXPECT_TRUE(script.finished());
}
