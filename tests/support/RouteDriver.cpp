/*
 * Turns actions such as walking, facing a point or clicking a control into lines of input, one
 * frame at a time. Each line goes through emit(), which keeps it in the script and, screenshots
 * aside, feeds it to the attached ScriptedInput. The loops read position and view from the live
 * scene, emit input, then step; turn() and move() only emit, so a step has to follow them. What is
 * held down (walking, running, look finger, look stick) is remembered between frames, so that only
 * changes are written.
 */
#include "tests/support/RouteDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <DetourNavMeshQuery.h>

#include "engine/core/EngineCore.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/player/PlayerMovement.h"

namespace sb::test {

namespace {

// At this rate a half turn of 180 degrees takes at least 15 turning frames.
constexpr float kMaxTurnPerFrame = 12;  // degrees
constexpr float kWalkWithin = 30;       // degrees off the way at most while walking on
// The touch controls, as every level's HUD places them.
const std::string kTouch = "Canvas/TouchControls/";
// Where the look finger goes down, on the right half of the screen, clear of the buttons.
constexpr float kLookHomeX = 960, kLookHomeY = 370;

// Gives the shorter way round: from a yaw of -170 to a wanted 170 the raw difference is 340, which
// becomes -20.
float wrap(float degrees) {
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}
// Sixteenths of a pixel are written exactly, so the script replays what the driver did.
float quantise(float pixels) { return std::round(pixels * 16) / 16; }
// A look axis ("Mouse X", "Mouse Y") as the input configuration (content/input.json) reads it.
const AxisConfig& lookAxis(const InputState& input, std::string_view name) {
    for (const AxisConfig& a : input.axes())
        if (a.name == name) return a;
    // Static, because the function returns a reference that must outlive the call. The failure is
    // recorded and the caller carries on with a default axis.
    static const AxisConfig none;
    ADD_FAILURE() << "no axis " << name;
    return none;
}
// Where a stick stands for the axis to read `axis`: past its dead zone for a small turn.
float stickFor(float axis, const AxisConfig& config) {
    axis = std::clamp(axis, -1.0f, 1.0f);
    if (std::fabs(axis) < 1e-4f) return 0;
    float deadZone = config.deadZone;
    // With a dead zone of 0.2, an axis of 0.5 needs the stick at 0.2 + 0.5 * 0.8 = 0.6. Rounding
    // to four decimals matches what turn() prints, so the remembered stick equals the scripted
    // one.
    return std::round(std::copysign(deadZone + std::fabs(axis) * (1 - deadZone), axis) * 1e4f) / 1e4f;
}
// The pad's buttons as the engine numbers them.
constexpr int kPadA = 0, kPadX = 2, kPadY = 3, kPadStart = 7;
constexpr int kPadUp = 10, kPadDown = 11, kPadLeft = 12, kPadRight = 13;

}  // namespace

RouteDriver::RouteDriver(Harness& h, Hands hands) : h_(h), hands_(hands) {
    // Starts with no events; emit() appends to it as the run goes on.
    player_ = std::make_unique<ScriptedInput>(std::vector<InputEvent>{});
    player_->attach(h_.engine());
}

double RouteDriver::time() const { return h_.engine().clock().unscaledTime; }

void RouteDriver::emit(const std::string& event, bool apply) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.6f ", time());
    std::string line = stamp + event;
    script_ += line + "\n";
    if (!apply) return;
    std::vector<InputEvent> events;
    auto error = ScriptedInput::parse(line, "route", events);
    ASSERT_EQ(error, "") << error;
    player_->append(std::move(events));
}

void RouteDriver::input(const std::string& event) { emit(event); }
void RouteDriver::screenshot(const std::string& name) {
    emit("screenshot " + name, false);
    step();  // the picture is of this frame, before what comes next
}

void RouteDriver::step() {
    // A stick stays where it was put: let go of the look stick in a frame that does not look.
    if (hands_ == Hands::Gamepad && !lookedThisFrame_ && lookStick_ != Vec2(0)) {
        if (lookStick_.x != 0) emit("pad axis RightX 0");
        if (lookStick_.y != 0) emit("pad axis RightY 0");
        lookStick_ = Vec2(0);
    }
    // Cleared for the coming frame: turn() must be called again before the next step, or that step
    // centres the stick.
    lookedThisFrame_ = false;
    h_.step();
    if (afterEachFrame) afterEachFrame();
}

void RouteDriver::wait(double seconds) {
    // The small tolerance in the loop below keeps rounding in the summed clock from costing an
    // extra frame.
    double end = time() + seconds;
    while (time() < end - 1e-6) step();
}

bool RouteDriver::waitUntil(const std::function<bool()>& done, double seconds) {
    double end = time() + seconds;
    // The condition is tested before the time, so one that already holds costs no frame and
    // succeeds even with zero seconds.
    while (!done()) {
        if (time() >= end) return false;
        step();
    }
    return true;
}

Vec3 RouteDriver::playerPosition() { return h_.find("Player")->transform()->position(); }

float RouteDriver::yaw() {
    Vec3 f = h_.find("Player")->transform()->forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

float RouteDriver::pitch() {
    GameObject* camera = h_.find("Player/PlayerCamera");
    if (!camera) return 0;
    Vec3 f = camera->transform()->forward();
    // Forward pointing down has a negative y, hence the sign. The clamp keeps a component rounded
    // just past 1 from making asin return NaN.
    return glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
}

std::string RouteDriver::at(Vec2 p) const {
    char text[64];
    // Four decimals are enough for sixteenths, since 1/16 is 0.0625; nothing is lost between the
    // number and its text.
    std::snprintf(text, sizeof text, "%.4f %.4f", quantise(p.x), quantise(p.y));
    return text;
}

Vec2 RouteDriver::screenCentre(const std::string& path) {
    GameObject* o = h_.find(path);
    EXPECT_TRUE(o) << "no " << path;
    return o ? ui::screenRectOf(o).center() : Vec2(0);
}

void RouteDriver::turn(float yawDelta, float pitchDelta) {
    auto* movement = h_.get<game::PlayerMovement>("Player");
    float dt = float(*h_.engine().options().fixedDeltaTime);
    const AxisConfig& lookX = lookAxis(h_.input(), "Mouse X");
    const AxisConfig& lookY = lookAxis(h_.input(), "Mouse Y");
    if (hands_ == Hands::KeyboardAndMouse) {
        float perPixelX = lookX.mouseScale * movement->mouseSensitivity * dt;
        float perPixelY = lookY.mouseScale * movement->mouseSensitivity * dt;
        // Works backwards from degrees to pixels: at 0.1 degrees a pixel, a turn of 12 degrees is
        // 120 pixels. Pitch is negated because it grows downward while the script's y grows
        // upward.
        emit("mouse " + at(Vec2(yawDelta / perPixelX, -pitchDelta / perPixelY)));
        return;
    }
    if (hands_ == Hands::Gamepad) {
        // The stick turns at most the pad's sensitivity a second, however far it is pushed.
        float perFrame = movement->gamepadSensitivity * dt;
        Vec2 stick(stickFor(yawDelta / perFrame, lookX), stickFor(-pitchDelta / perFrame, lookY));
        for (int i : {0, 1}) {
            // An axis that stays where it was needs no line. Exact comparison works because both
            // values went through the same rounding.
            if (stick[i] == lookStick_[i]) continue;
            char text[64];
            std::snprintf(text, sizeof text, "pad axis %s %.4f", i == 0 ? "RightX" : "RightY", stick[i]);
            emit(text);
        }
        lookStick_ = stick;
        lookedThisFrame_ = true;
        return;
    }
    float perPixel = movement->touchSensitivity * dt;
    // Landing the finger uses up this call without turning; callers measure the error again next
    // frame and ask once more.
    if (!lookFingerDown_) {
        lookFinger_ = Vec2(kLookHomeX, kLookHomeY);
        emit("touch 2 down " + at(lookFinger_));
        lookFingerDown_ = true;
        return;  // a finger that lands does not look yet
    }
    Vec2 next = lookFinger_ + Vec2(quantise(yawDelta / perPixel), quantise(-pitchDelta / perPixel));
    float width = float(h_.input().screenWidth()), height = float(h_.input().screenHeight());
    // A drag about to leave the look area lifts the finger instead, and the next call sets it down
    // at its home again. On a screen 1280 wide the left limit is 678.4, still in the right half.
    if (next.x < width * 0.53f || next.x > width - 10 || next.y < 10 || next.y > height - 10) {
        emit("touch 2 up");
        lookFingerDown_ = false;
        return;
    }
    lookFinger_ = next;
    emit("touch 2 move " + at(next));
}

void RouteDriver::move(bool forward, bool run) {
    if (forward != walking_) {
        if (hands_ == Hands::KeyboardAndMouse) {
            emit(std::string("key W ") + (forward ? "down" : "up"));
        } else if (hands_ == Hands::Gamepad) {
            emit(std::string("pad axis LeftY ") + (forward ? "1" : "0"));
        } else if (forward) {
            Vec2 stick = screenCentre(kTouch + "Stick");
            // The stick's throw of 90 canvas units becomes pixels: at a scale factor of 1.5 the
            // finger moves 135.
            float range = 90 * h_.get<Canvas>("Canvas")->scaleFactor();
            emit("touch 1 down " + at(stick));
            emit("touch 1 move " + at(stick + Vec2(0, range)));
        } else {
            emit("touch 1 up");
        }
        walking_ = forward;
    }
    // Running ends whenever walking does, so a pause to turn at a sharp corner also lets go of the
    // run control.
    run = run && forward && hands_ != Hands::Gamepad;  // the pad's scheme has no running
    if (run != running_) {
        if (hands_ == Hands::KeyboardAndMouse) emit(std::string("key LeftShift ") + (run ? "down" : "up"));
        else if (run) emit("touch 3 down " + at(screenCentre(kTouch + "Run")));
        else emit("touch 3 up");
        running_ = run;
    }
}

// Returns true, without emitting anything, once both errors are under half a degree. Otherwise it
// writes one frame's share of the turn and leaves the step to the caller.
bool RouteDriver::turnTowards(float yawDegrees, float pitchDegrees, bool keepPitch) {
    float yawError = wrap(yawDegrees - yaw());
    float pitchError = keepPitch ? 0 : pitchDegrees - pitch();
    if (std::fabs(yawError) < 0.5f && std::fabs(pitchError) < 0.5f) return true;
    turn(std::clamp(yawError, -kMaxTurnPerFrame, kMaxTurnPerFrame),
         std::clamp(pitchError, -kMaxTurnPerFrame, kMaxTurnPerFrame));
    return false;
}

bool RouteDriver::pitchTo(float pitchDegrees, double seconds) {
    float keepYaw = yaw();
    return waitUntil([&] {
        if (turnTowards(keepYaw, pitchDegrees, false)) return true;
        // waitUntil() steps again after this returns false, so each turning frame is followed by
        // one without look input before the error is next measured.
        step();
        return false;
    }, seconds);
}

bool RouteDriver::face(Vec3 point, double seconds) {
    return waitUntil([&] {
        // Without a player, or with its camera fallen away from it, nothing can be faced.
        if (!h_.find("Player") || !h_.find("Player/PlayerCamera")) return true;
        Vec3 body = playerPosition();
        Vec3 eye = h_.find("Player/PlayerCamera")->transform()->position();
        // Yaw is measured from the body, which turns, but pitch from the eye. An eye 1 above the
        // point and 1 away across the floor gives 45 degrees down.
        float yawTo = glm::degrees(std::atan2(point.x - body.x, point.z - body.z));
        float across = glm::length(Vec2(point.x - eye.x, point.z - eye.z));
        float pitchTo = glm::degrees(std::atan2(eye.y - point.y, across));
        if (turnTowards(yawTo, pitchTo, false)) return true;
        step();
        return false;
    }, seconds);
}

bool RouteDriver::walk(const std::vector<Vec2>& points, bool run, float within, double seconds,
                       const std::function<bool()>& whileWalking) {
    double end = time() + seconds;
    bool arrived = true;
    // Kept only for comparison: a different current scene means the level changed during the walk.
    const Scene* scene = h_.engine().scene();
    for (size_t i = 0; i < points.size() && arrived; ++i) {
        bool last = i + 1 == points.size();
        // Corners on the way may be cut: with `within` at 0.3, they count as reached at 0.6 and
        // only the last point needs 0.3.
        float reach = last ? within : std::max(within, 0.6f);
        Vec2 target = points[i];
        double progressAt = time();
        float best = 1e9f;
        while (true) {
            if (h_.engine().scene() != scene || !h_.find("Player")) {  // the level is over
                arrived = false;
                break;
            }
            Vec3 p = playerPosition();
            Vec2 to = target - Vec2(p.x, p.z);
            float distance = glm::length(to);
            if (distance < reach) break;
            // Progress means coming more than 0.2 closer than the best so far; from a best of 5.0
            // the distance must fall below 4.8. Three seconds without that end the walk as stuck,
            // so sliding along an obstacle does not count.
            if (distance < best - 0.2f) {
                best = distance;
                progressAt = time();
            }
            if (time() > end || time() - progressAt > 3 || (whileWalking && !whileWalking())) {
                arrived = false;
                break;
            }
            float wanted = glm::degrees(std::atan2(to.x, to.y));
            float off = wrap(wanted - yaw());
            // Level the view on the way, a little each frame.
            float pitchStep = std::clamp(-pitch(), -3.0f, 3.0f);
            if (std::fabs(off) > 0.5f || std::fabs(pitchStep) > 0.1f)
                turn(std::clamp(off, -kMaxTurnPerFrame, kMaxTurnPerFrame), pitchStep);
            // Large errors are turned off while standing. A 90 degree corner at 12 a frame is
            // stood through from 90 down to 30, and walking resumes at 18.
            move(std::fabs(off) < kWalkWithin, run);
            step();
        }
    }
    if (h_.engine().scene() != scene || !h_.find("Player")) {
        move(false, false);  // what was held is let go in the next scene's first frame
        step();
        return false;
    }
    // Controls are let go on failure too, and the step makes that take effect before the caller
    // goes on.
    move(false, false);
    step();
    return arrived;
}

std::vector<Vec2> RouteDriver::way(Vec2 origin, Vec2 target) {
    std::vector<Vec2> way;
    const NavMesh* mesh = h_.scene().system<NavigationSystem>().mesh();
    Vec3 from(origin.x, 0, origin.y);
    Vec3 to(target.x, 0, target.y);
    NavPolyRef start = 0, end = 0;
    Vec3 startAt, endAt;
    // Both ends are snapped to the mesh from height 0, searching 2 units each way. If either
    // fails, or no path is found, the result is just the target, a straight line.
    if (mesh && mesh->findNearest(from, Vec3(2, 2, 2), start, startAt) && mesh->findNearest(to, Vec3(2, 2, 2), end, endAt)) {
        constexpr int kMax = 256;
        NavPolyRef polys[kMax];
        int count = 0;
        mesh->query()->findPath(start, end, &startAt.x, &endAt.x, &mesh->filter(), polys, &count, kMax);
        float corners[kMax * 3];
        int cornerCount = 0;
        if (count > 0 && dtStatusSucceed(mesh->query()->findStraightPath(&startAt.x, &endAt.x, polys, count, corners,
                                                                          nullptr, nullptr, &cornerCount, kMax))) {
            // Corner 0 is the start itself, so it is skipped.
            for (int i = 1; i < cornerCount; ++i) way.emplace_back(corners[3 * i], corners[3 * i + 2]);
        }
    }
    way.push_back(target);
    return way;
}

void RouteDriver::tap(const std::string& path) {
    // Finger 5 is kept for taps; 1 walks, 2 looks, 3 runs and 4 holds the breath, so a tap does
    // not disturb what they hold.
    emit("touch 5 down " + at(screenCentre(path)));
    step();
    emit("touch 5 up");
    step();
}

void RouteDriver::padPress(int button) {
    emit("pad button " + std::to_string(button) + " press");
    // A press lasts a frame; the next one is pressed after a frame up.
    step();
    step();
}

bool RouteDriver::selectByPad(const std::string& path) {
    GameObject* target = h_.find(path);
    EXPECT_TRUE(target && target->activeInHierarchy()) << "no " << path << " to select";
    if (!target || !target->activeInHierarchy()) return false;
    // The selection is read afresh after each press, and the limit ends the search where presses
    // only circle among other controls.
    for (int moves = 0; moves < 40; ++moves) {
        EventSystem* events = EventSystem::current();
        if (!events) break;
        GameObject* selected = events->selected();
        if (selected == target) return true;
        if (!selected || !selected->activeInHierarchy()) {
            padPress(kPadDown);  // the first move selects the menu's first control
            continue;
        }
        // Toward the target on screen; a slider takes left and right for its value.
        Vec2 to = ui::screenRectOf(target).center() - ui::screenRectOf(selected).center();
        // For a target 300 right and 40 below, an ordinary control goes right, but a slider goes
        // down so that its value stays untouched.
        bool vertical = std::fabs(to.y) > std::fabs(to.x) || (selected->getComponent<Slider>() && to.y != 0);
        padPress(vertical ? (to.y > 0 ? kPadUp : kPadDown) : (to.x > 0 ? kPadRight : kPadLeft));
    }
    ADD_FAILURE() << "the D-pad does not reach " << path;
    return false;
}

void RouteDriver::click(const std::string& path) {
    if (hands_ == Hands::Touch) {
        tap(path);
        return;
    }
    if (hands_ == Hands::Gamepad) {
        if (selectByPad(path)) {
            emit("pad button " + std::to_string(kPadA) + " press");
            step();
        }
        return;
    }
    emit("click " + path);
    step();
}

void RouteDriver::setSlider(const std::string& path, float fraction) {
    if (hands_ == Hands::Touch) {
        GameObject* o = h_.find(path);
        EXPECT_TRUE(o) << "no " << path;
        if (!o) return;
        Rect track = ui::screenRectOf(o);
        emit("touch 5 down " + at(Vec2(track.min.x + track.size().x * fraction, track.center().y)));
        step();
        emit("touch 5 up");
        step();
        return;
    }
    if (hands_ == Hands::Gamepad) {
        auto* slider = h_.get<Slider>(path);
        if (!slider || !selectByPad(path)) return;
        // Counts presses in tenths from the current value: from 0.5 to 0.8 is three to the right.
        int steps = int(std::lround((fraction - slider->normalizedValue()) * 10));
        for (int i = 0; i < std::abs(steps); ++i) padPress(steps < 0 ? kPadLeft : kPadRight);
        return;
    }
    click(path);
    // Steps count from the middle, where the click landed: 0.2 takes three left. Halves round away
    // from zero, so 0.25 gives -2.5 and also three left.
    int steps = int(std::lround((fraction - 0.5f) * 10));
    for (int i = 0; i < std::abs(steps); ++i) {
        emit(steps < 0 ? "key LeftArrow press" : "key RightArrow press");
        step();
    }
}

void RouteDriver::press(const std::string& key, const std::string& button, int padButton) {
    if (hands_ == Hands::Touch) {
        tap(kTouch + button);
        return;
    }
    if (hands_ == Hands::Gamepad) emit("pad button " + std::to_string(padButton) + " press");
    else emit("key " + key + " press");
    step();
}

void RouteDriver::use() { press("E", "Use", kPadX); }
// Shares its key and pad button with use(); only the touch button differs.
void RouteDriver::examine() { press("E", "Inspect", kPadX); }
void RouteDriver::toggleInventory() { press("Q", "Inventory", kPadY); }
void RouteDriver::pause() { press("Escape", "Pause", kPadStart); }

// The held state is not remembered here, so each call writes a line and every hold needs its own
// release.
void RouteDriver::holdBreath(bool held) {
    if (hands_ == Hands::KeyboardAndMouse) emit(std::string("key LeftControl ") + (held ? "down" : "up"));
    else if (hands_ == Hands::Gamepad) emit("pad button " + std::to_string(kPadA) + (held ? " down" : " up"));
    else if (held) emit("touch 4 down " + at(screenCentre(kTouch + "Breath")));
    else emit("touch 4 up");
    step();
}

}  // namespace sb::test
