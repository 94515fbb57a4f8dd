// SDL events pushed into the SDL device, read back through the input state. No window is needed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
// An engine with its SDL input device open. The helpers only put events on SDL's queue; nothing
// reaches the input state until h.step() runs a frame, so each test pushes first, then steps, then
// reads.
struct Device {
    test::Harness h;
    SdlInput* sdl = nullptr;
    Device() {
        h.buildScene([](Scene& s) { s.createObject("Empty"); });
        sdl = h.engine().system<SdlInput>();
        // EXPECT because ASSERT cannot be used in a constructor. The null check comes first, so a
        // system that was not found fails the test here without being called.
        EXPECT_TRUE(sdl && sdl->open());
        // SDL has one event queue for the whole process. Flushing it keeps events from an earlier
        // test, or from opening the device, out of the first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    InputState& input() { return h.input(); }
    // SDL copies the event into its queue, so callers may change and push the same variable again.
    // It returns 1 when queued, 0 when filtered out and a negative value on error, so a filtered
    // event fails here too.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Only the scancode is filled in, so the device has to map keys by physical position and not
    // by the layout's symbol.
    void key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        push(e);
    }
    // Takes SDL's normalised coordinates: x and y run from 0 to 1, with y growing downwards.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
};
}  // namespace

TEST(SdlInput, KeysFeedKeyStateAndNamedAxes) {
    Device d;
    struct Case {
        SDL_Scancode code;
        KeyCode key;
        const char* axis;
        float value;
    } cases[] = {
        {SDL_SCANCODE_D, KeyCode::D, "Horizontal", 1},       {SDL_SCANCODE_LEFT, KeyCode::LeftArrow, "Horizontal", -1},
        {SDL_SCANCODE_W, KeyCode::W, "Vertical", 1},         {SDL_SCANCODE_DOWN, KeyCode::DownArrow, "Vertical", -1},
        {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift, "", 0},    {SDL_SCANCODE_ESCAPE, KeyCode::Escape, "", 0},
        {SDL_SCANCODE_0, KeyCode::Digit0, "", 0},            {SDL_SCANCODE_7, KeyCode::Digit7, "", 0},
    };
    for (const Case& c : cases) {
        d.key(c.code, true);
        d.h.step();
        EXPECT_TRUE(d.input().key(c.key)) << keyName(c.key);
        EXPECT_TRUE(d.input().keyDown(c.key)) << keyName(c.key);
        // Rows whose axis name starts with the terminator check the key state only.
        if (*c.axis) {
            EXPECT_FLOAT_EQ(d.input().axis(c.axis), c.value) << keyName(c.key);
        }
        d.h.step();
        EXPECT_TRUE(d.input().key(c.key));
        EXPECT_FALSE(d.input().keyDown(c.key));
        // The release is checked and also clears the way for the next row: with D still held, Left
        // Arrow's -1 would compete with D's 1 on "Horizontal".
        d.key(c.code, false);
        d.h.step();
        EXPECT_FALSE(d.input().key(c.key));
        EXPECT_TRUE(d.input().keyUp(c.key));
        if (*c.axis) {
            EXPECT_FLOAT_EQ(d.input().axis(c.axis), 0);
        }
    }
    // Left Ctrl is "Fire1".
    d.key(SDL_SCANCODE_LCTRL, true);
    d.h.step();
    EXPECT_TRUE(d.input().button("Fire1"));
}

TEST(SdlInput, MouseMovesLookAxesUpPositiveAndThePointerFromTheBottomLeft) {
    Device d;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 20;
    e.motion.xrel = 40;
    e.motion.yrel = -10;  // SDL: up the screen
    d.push(e);
    d.h.step();
    EXPECT_FLOAT_EQ(d.input().axis("Mouse X"), 4.0f);
    EXPECT_FLOAT_EQ(d.input().axis("Mouse Y"), 1.0f);
    // The y axis is flipped against a screen 720 px high: 720 - 20 = 700.
    EXPECT_EQ(d.input().pointerPosition(), Vec2(100, 700));
    d.h.step();
    EXPECT_FLOAT_EQ(d.input().axis("Mouse X"), 0);  // movement is per frame

    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_LEFT;
    b.button.x = 640;
    b.button.y = 0;
    d.push(b);
    d.h.step();
    EXPECT_TRUE(d.input().key(KeyCode::Mouse0));
    EXPECT_TRUE(d.input().buttonDown("Fire1"));
    // No motion event was sent after the first one, so the button event itself moves the pointer:
    // 720 - 0 = 720.
    EXPECT_EQ(d.input().pointerPosition(), Vec2(640, 720));
    // b still names the left button here. Its release and the right button's press are queued
    // together and must both take effect in one frame.
    b.type = SDL_MOUSEBUTTONUP;
    d.push(b);
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_RIGHT;
    d.push(b);
    d.h.step();
    EXPECT_FALSE(d.input().key(KeyCode::Mouse0));
    EXPECT_TRUE(d.input().key(KeyCode::Mouse1));

    // Mouse events SDL makes up from fingers are not counted twice.
    SDL_Event fake{};
    fake.type = SDL_MOUSEMOTION;
    fake.motion.which = SDL_TOUCH_MOUSEID;
    fake.motion.xrel = 50;
    d.push(fake);
    d.h.step();
    // Had the made-up motion been counted, this would read 50 * 0.1 = 5.
    EXPECT_FLOAT_EQ(d.input().axis("Mouse X"), 0);
}

TEST(SdlInput, FingersBecomeTouchesInPixelsWithMovementAndPhase) {
    Device d;
    d.finger(SDL_FINGERDOWN, 77, 0.75f, 0.25f);
    d.h.step();
    ASSERT_EQ(d.input().touches().size(), 1u);
    Touch t = d.input().touches()[0];
    // SDL's id 77 is replaced by a small id of our own, counted from 0.
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    // 0.75 * 1280 = 960 across, and (1 - 0.25) * 720 = 540 up from the bottom.
    EXPECT_EQ(t.position, Vec2(960, 540));
    d.h.step();
    EXPECT_EQ(d.input().touches()[0].phase, TouchPhase::Stationary);
    // A second finger gets the next id; the first one moves right and down.
    d.finger(SDL_FINGERDOWN, 5, 0.25f, 0.5f);
    d.finger(SDL_FINGERMOTION, 77, 0.8f, 0.3f);
    d.h.step();
    ASSERT_EQ(d.input().touches().size(), 2u);
    t = d.input().touches()[0];
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    // 0.05 * 1280 = 64, and 0.05 * 720 = 36 with the sign turned because down is negative. The
    // tolerance absorbs the rounding of 0.8f and 0.3f.
    EXPECT_NEAR(t.deltaPosition.x, 64, 1e-3f);
    EXPECT_NEAR(t.deltaPosition.y, -36, 1e-3f);
    EXPECT_EQ(d.input().touches()[1].fingerId, 1);
    EXPECT_EQ(d.input().touches()[1].position, Vec2(320, 360));
    d.finger(SDL_FINGERUP, 77, 0.8f, 0.3f);
    d.h.step();
    EXPECT_EQ(d.input().touches()[0].phase, TouchPhase::Ended);
    d.h.step();
    // The ended touch is gone one frame later. The other finger moves to the front of the list but
    // keeps its id of 1, so a finger has to be followed by fingerId and not by its index.
    ASSERT_EQ(d.input().touches().size(), 1u);
    EXPECT_EQ(d.input().touches()[0].fingerId, 1);
    // The freed id is given to the next finger down.
    d.finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f);
    d.h.step();
    // New touches go to the end of the list even when their id is lower than those before them.
    EXPECT_EQ(d.input().touches().back().fingerId, 0);
}

TEST(SdlInput, WindowSizeFocusAndQuit) {
    Device d;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // For a size change SDL puts the width in data1 and the height in data2.
    e.window.data1 = 800;
    e.window.data2 = 600;
    d.push(e);
    d.key(SDL_SCANCODE_W, true);
    d.h.step();
    EXPECT_EQ(d.input().screenWidth(), 800);
    EXPECT_EQ(d.input().screenHeight(), 600);
    EXPECT_TRUE(d.input().key(KeyCode::W));
    // A key let go while another window had the focus must not stay held.
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    d.push(e);
    d.h.step();
    EXPECT_FALSE(d.input().key(KeyCode::W));
    // Losing the focus releases keys but does not ask the engine to quit.
    EXPECT_FALSE(d.h.engine().quitRequested());
    SDL_Event q{};
    q.type = SDL_QUIT;
    d.push(q);
    d.h.step();
    EXPECT_TRUE(d.h.engine().quitRequested());
}

TEST(SdlInput, LeavingTheForegroundStopsGameTimeUntilTheGameIsBack) {
    // One way of leaving the foreground and the events that undo it. The second number goes into
    // window.event and is 0 for application events, which are told apart by type alone.
    struct Case {
        const char* what;
        std::vector<std::pair<Uint32, Uint8>> leave, back;  // event type, window event
    };
    const Case cases[] = {
        {"focus", {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST}}, {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED}}},
        {"minimised", {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED}}, {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED}}},
        {"hidden", {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN}}, {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN}}},
        {"phone", {{SDL_APP_WILLENTERBACKGROUND, 0}, {SDL_APP_DIDENTERBACKGROUND, 0}},
         {{SDL_APP_WILLENTERFOREGROUND, 0}, {SDL_APP_DIDENTERFOREGROUND, 0}}},
        {"minimised and unfocused",
         {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED}, {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST}},
         {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED}, {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new device for each row, so that one row's reasons to be away cannot carry over into
        // the next.
        Device d;
        // Queues the first count events of a list, which lets the return be played in part and
        // then in full.
        auto push = [&](const std::vector<std::pair<Uint32, Uint8>>& events, size_t count) {
            for (size_t i = 0; i < count; ++i) {
                SDL_Event e{};
                e.type = events[i].first;
                e.window.event = events[i].second;
                d.push(e);
            }
        };
        d.h.step();
        EXPECT_TRUE(d.input().inForeground());
        push(c.leave, c.leave.size());
        d.h.step();
        EXPECT_FALSE(d.input().inForeground());
        EXPECT_TRUE(d.input().wentToBackground());
        // Read after the frame that left, so the 30 frames that follow must add nothing to either
        // clock.
        double time = Time::time(), unscaled = Time::unscaledTime();
        d.h.step(30);
        // wentToBackground marks only the frame of leaving, while inForeground stays false for the
        // whole absence.
        EXPECT_FALSE(d.input().wentToBackground());
        EXPECT_EQ(Time::time(), time);
        EXPECT_EQ(Time::unscaledTime(), unscaled);
        EXPECT_EQ(Time::deltaTime(), 0);
        // Back only once every reason to be away has gone.
        push(c.back, c.back.size() - 1);
        d.h.step();
        EXPECT_FALSE(d.input().inForeground());
        // Sends the whole list, so in longer rows the earlier events arrive a second time. Repeats
        // must not upset the state.
        push(c.back, c.back.size());
        d.h.step();
        EXPECT_TRUE(d.input().inForeground());
        EXPECT_FALSE(d.input().wentToBackground());
        EXPECT_GT(Time::time(), time);
        // The first frame back is an ordinary 1/60 s step; the time spent away is not made up in
        // one jump.
        EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f);
    }
}

TEST(SdlInput, GameControllerHotPlugButtonsAndSticks) {
    Device d;
    // A virtual pad needs no hardware. The call returns a device index, or a negative value on
    // failure, and the device only learns of the pad from SDL's events in the next step.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    d.h.step();
    ASSERT_EQ(d.sdl->connectedGamepads(), 1);
    EXPECT_TRUE(d.input().gamepadConnected());
    // SDL finds a joystick by instance id only once it has been opened, so a non-null result also
    // shows that the device opened the pad. This is why the lookup follows the step.
    SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(pad, nullptr);

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 1);
    // SDL's stick y is negative when pushed up, while "Vertical" is positive upwards. The raw
    // range is lopsided, -32768 to 32767, yet both ends must come out as exactly 1 below.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);   // pushed up
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 32767);   // look right
    d.h.step();
    EXPECT_TRUE(d.input().button("Fire1"));
    EXPECT_TRUE(d.input().key(KeyCode::GamepadButton0));
    EXPECT_TRUE(d.input().key(KeyCode::GamepadButton3));
    EXPECT_FLOAT_EQ(d.input().axis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(d.input().axis("Mouse X"), 1.0f);

    // Unplugged while held: nothing stays pressed or deflected.
    SDL_JoystickDetachVirtual(index);
    d.h.step();
    EXPECT_EQ(d.sdl->connectedGamepads(), 0);
    EXPECT_FALSE(d.input().gamepadConnected());
    EXPECT_FALSE(d.input().key(KeyCode::GamepadButton0));
    EXPECT_FLOAT_EQ(d.input().axis("Vertical"), 0);
    EXPECT_FLOAT_EQ(d.input().axis("Mouse X"), 0);
}

TEST(SdlInput, ButtonOrderFollowsKeyCodeNames) {
    // Pairs of SDL button and our index, with -1 for a button that has none. The numbers differ
    // from SDL's own, where BACK is 4 and the shoulders are 9 and 10, so SDL's value cannot be
    // used directly.
    int expected[][2] = {{SDL_CONTROLLER_BUTTON_A, 0},          {SDL_CONTROLLER_BUTTON_B, 1},
                         {SDL_CONTROLLER_BUTTON_X, 2},          {SDL_CONTROLLER_BUTTON_Y, 3},
                         {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
                         {SDL_CONTROLLER_BUTTON_BACK, 6},       {SDL_CONTROLLER_BUTTON_START, 7},
                         {SDL_CONTROLLER_BUTTON_LEFTSTICK, 8},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 9},
                         {SDL_CONTROLLER_BUTTON_DPAD_UP, 10},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 11},
                         {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 12}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 13},
                         {SDL_CONTROLLER_BUTTON_GUIDE, -1}};
    for (auto& [sdl, ours] : expected) EXPECT_EQ(SdlInput::gamepadButtonIndex(sdl), ours) << sdl;
}
