#pragma once
// A player for whole-game tests: it plays through the input alone, deciding each frame's keys,
// mouse, touches and clicks from where the player stands and what it looks at, and keeps what it
// did as an input script. With the same seed and frame time the script replays the same run
// exactly (every event is applied from its own text), so a demo plays it without the driver.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/ScriptedInput.h"
#include "tests/support/Harness.h"

namespace sb::test {

class RouteDriver {
public:
    // The pad plays the player's gamepad scheme with the bindings of `--gamepad`: the sticks walk
    // and look, A crouches and holds the breath, X uses and reads, Y the inventory, Start pauses,
    // and menus are worked with the D-pad and A.
    enum class Hands { KeyboardAndMouse, Touch, Gamepad };

    explicit RouteDriver(Harness& h, Hands hands = Hands::KeyboardAndMouse);

    // Every line so far, with its time; screenshots included (they are only written down).
    const std::string& script() const { return script_; }
    double time() const;
    Harness& harness() { return h_; }

    // One frame, with the input written for it.
    void step();
    // Called after every frame (a trace of the run, for one).
    std::function<void()> afterEachFrame;
    void wait(double seconds);
    // Steps until `done` holds; false when `seconds` pass first.
    bool waitUntil(const std::function<bool()>& done, double seconds);

    // The player walks through the points (x, z) in turn, turning toward each, and stops at the
    // last; `whileWalking` runs every frame (it may stop the walk by returning false). False when
    // the player is held up for too long or `seconds` pass.
    bool walk(const std::vector<Vec2>& points, bool run = false, float within = 0.3f, double seconds = 60,
              const std::function<bool()>& whileWalking = {});
    // The way from the player to a point over the level's navigation mesh, as the corners of the
    // straight path; the point itself last (also when it lies off the mesh, beside furniture).
    std::vector<Vec2> wayTo(Vec2 target) { return way(Vec2(playerPosition().x, playerPosition().z), target); }
    std::vector<Vec2> way(Vec2 from, Vec2 to);
    // Turns the body toward a point and the view up or down to it (from the camera).
    bool face(Vec3 point, double seconds = 2);
    // Levels the view.
    bool lookLevel(double seconds = 2) { return pitchTo(0, seconds); }

    // The game's own actions, by the keys or by the on-screen buttons.
    void use();
    void examine();
    void toggleInventory();
    void holdBreath(bool held);
    void pause();
    // A UI control: a click of the mouse, a tap of a finger in touch play, or the D-pad moving the
    // selection to it and A.
    void click(const std::string& path);
    // Sets a slider to a fraction of its range in tenths: a finger taps the track there; the mouse
    // clicks its middle and the arrow keys step it on.
    void setSlider(const std::string& path, float fraction);
    // A raw line of the script format without its time ("key Return press").
    void input(const std::string& event);
    // A picture of this moment (a frame of its own), in the script only.
    void screenshot(const std::string& name);

    Vec3 playerPosition();
    float yaw();    // degrees, 0 facing +Z, positive toward +X
    float pitch();  // degrees, positive looking down

private:
    void emit(const std::string& event, bool apply = true);
    bool turnTowards(float yawDegrees, float pitchDegrees, bool keepPitch);
    bool pitchTo(float pitchDegrees, double seconds);
    void turn(float yawDelta, float pitchDelta);
    void move(bool forward, bool run);
    void tap(const std::string& path);
    // Pad play: the D-pad moves the menu's selection to the control (false when it cannot).
    bool selectByPad(const std::string& path);
    void padPress(int button);
    // A key of play, the touch control of that name, or the pad's button.
    void press(const std::string& key, const std::string& button, int padButton);
    Vec2 screenCentre(const std::string& path);
    std::string at(Vec2 p) const;

    Harness& h_;
    Hands hands_;
    std::unique_ptr<ScriptedInput> player_;
    std::string script_;
    bool walking_ = false, running_ = false;
    // Touch play: the look finger's place while it is down.
    bool lookFingerDown_ = false;
    Vec2 lookFinger_{0};
    // Pad play: where the look stick stands, and whether this frame's input moved it.
    Vec2 lookStick_{0};
    bool lookedThisFrame_ = false;
};

}  // namespace sb::test
