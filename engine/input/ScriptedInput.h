#pragma once
// The scripted device: plays a timed input script, one event a line, '#' starting a comment.
// Time is seconds of unscaled game time since the first frame; an event applies in the first
// frame whose start time reaches it.
//
//   0.0 key W down | 2.5 key W up | 3.0 key E press | 3.0 mouse 40 -10 | 3.5 axis Horizontal 1
//   4.0 button Fire1 down | 5.0 click Canvas/GameOver/Restart | 6.0 touch 1 down 900 400
//   6.1 touch 1 move 950 420 | 6.2 touch 1 up | 7.0 pad button 3 press | 7.5 pad axis LeftY 1
//   8.0 screenshot gameover | 9.0 quit
// Mouse movement is in pixels with y upward; touch positions are pixels from the bottom-left; a
// pad axis is where the stick stands (-1 to 1, up positive) until the next line for it, read
// through the axis's dead zone as a real stick is.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

namespace sb {

class EngineCore;

struct InputEvent {
    enum class Kind { Key, Mouse, Axis, PadAxis, Button, Click, Touch, Screenshot, Quit };
    enum class Action { Down, Up, Press, Move };
    double time = 0;
    Kind kind = Kind::Key;
    Action action = Action::Down;
    KeyCode key = KeyCode::None;
    std::string name;  // axis, button, click path or screenshot name
    float value = 0;
    Vec2 vector{0};
    int finger = 0;
    GamepadAxis padAxis = GamepadAxis::None;
    int line = 0;
};

class ScriptedInput {
public:
    // Returns an error naming the line, empty on success.
    static std::string parse(const std::string& text, const std::string& label, std::vector<InputEvent>& out);
    static std::string parseFile(const std::string& file, std::vector<InputEvent>& out);

    explicit ScriptedInput(std::vector<InputEvent> events) : events_(std::move(events)) {}
    // Plays the script on this engine from its next frame.
    void attach(EngineCore& engine);
    bool finished() const { return next_ >= events_.size(); }
    // Adds events to those still to come, in time order: a script that grows while it plays, as
    // a test's player writes its input a frame ahead. An event already due applies in the next
    // frame.
    void append(std::vector<InputEvent> more);
    // Applies the events due by `time` to the engine's input state (called at frame step 1).
    void apply(EngineCore& engine, double time);

private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
    std::vector<KeyCode> releaseNextFrame_;
    std::vector<std::string> buttonsReleaseNextFrame_;
};

}  // namespace sb
