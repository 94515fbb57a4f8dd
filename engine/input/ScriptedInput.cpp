/*
 * Turns a text script of timed input events into a sorted list and replays it into an engine's
 * InputState. Parsing reads one event per line and stops at the first bad one with a message that
 * names the label and line. Once attached, the object runs from the engine's input hooks: each
 * call first lets go of what the previous call pressed, then plays the events that have come due.
 * The cursor next_ splits events_ into those played and those waiting, and the waiting part must
 * stay sorted by time.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/EngineCore.h"
#include "engine/core/Files.h"
#include "engine/input/Input.h"

namespace sb {

namespace {
// A script longer than this is a typing mistake (a day is 86400); pixels and axis values past
// a million would only turn the camera into a spin that floats cannot hold.
constexpr double kMaxTime = 1e6;
constexpr double kMaxValue = 1e6;

bool readNumber(std::istringstream& in, double& v) { return bool(in >> v); }
// Both limits are included; infinities and NaN fail.
bool inRange(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxValue; }
// Quoted in error messages, so it has to change together with kMaxValue.
const char* kValueRange = " (from -1000000 to 1000000)";
}  // namespace

// Returns an empty string on success. On an error, events from the lines before it are already in
// out and not yet sorted, so the caller must check the result before using them.
std::string ScriptedInput::parse(const std::string& text, const std::string& label, std::vector<InputEvent>& out) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // A '#' starts a comment anywhere in the line, so no name or path in a script can contain
        // one.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        InputEvent e;
        e.line = number;
        std::string where = label + ":" + std::to_string(number) + ": ";
        if (!(in >> e.time)) {
            std::string rest;
            // The failed read may mean a blank line or a word that is not a number. Clearing the
            // error state allows a second read to tell the two apart.
            in.clear();
            if (in >> rest) return where + "expected a time in seconds";
            continue;  // blank line
        }
        // Written as a negated range so that NaN, for which both comparisons are false, is
        // rejected too.
        if (!(e.time >= 0 && e.time <= kMaxTime)) return where + "time must be from 0 to 1000000 seconds";
        std::string kind;
        if (!(in >> kind)) return where + "expected an event after the time";
        // Sets e.action from the word and returns false for one that does not fit. Touches pass
        // false for allowPress, since they have no press form.
        auto action = [&](std::string word, bool allowPress) -> bool {
            if (word == "down") e.action = InputEvent::Action::Down;
            else if (word == "up") e.action = InputEvent::Action::Up;
            else if (word == "press" && allowPress) e.action = InputEvent::Action::Press;
            else return false;
            return true;
        };
        std::string word;
        if (kind == "key") {
            e.kind = InputEvent::Kind::Key;
            std::string name;
            if (!(in >> name)) return where + "expected a key name";
            auto key = keyFromName(name);
            if (!key) return where + "unknown key \"" + name + "\"";
            e.key = *key;
            if (!(in >> word) || !action(word, true)) return where + "expected down, up or press";
        } else if (kind == "mouse") {
            e.kind = InputEvent::Kind::Mouse;
            double x, y;
            if (!readNumber(in, x) || !readNumber(in, y)) return where + "expected mouse DX DY";
            // Checked while still double, before the values are narrowed to float.
            if (!inRange(x) || !inRange(y)) return where + "mouse DX DY out of range" + kValueRange;
            e.vector = Vec2(float(x), float(y));
        } else if (kind == "axis") {
            e.kind = InputEvent::Kind::Axis;
            // Axis names may hold a blank ("Mouse X"): the value is the last word.
            std::vector<std::string> words;
            while (in >> word) words.push_back(word);
            // At least one word for the name and one for the value.
            if (words.size() < 2) return where + "expected axis NAME VALUE";
            try {
                // stof throws both when there is no number and when it does not fit a float;
                // either way the line is reported.
                e.value = std::stof(words.back());
            } catch (...) {
                return where + "expected a number for the axis value";
            }
            if (!inRange(e.value)) return where + "axis value out of range" + kValueRange;
            words.pop_back();
            // "axis Mouse X 0.5" leaves the words Mouse and X, joined to "Mouse X". Several blanks
            // in a row become one.
            for (auto& w : words) e.name += (e.name.empty() ? "" : " ") + w;
        } else if (kind == "button") {
            e.kind = InputEvent::Kind::Button;
            if (!(in >> e.name)) return where + "expected a button name";
            if (!(in >> word) || !action(word, true)) return where + "expected down, up or press";
        } else if (kind == "click") {
            e.kind = InputEvent::Kind::Click;
            // The path is the rest of the line, so it may hold blanks. The loop below trims
            // trailing white space, including the carriage return of a file with Windows line
            // ends.
            std::getline(in >> std::ws, e.name);
            while (!e.name.empty() && std::isspace(static_cast<unsigned char>(e.name.back()))) e.name.pop_back();
            if (e.name.empty()) return where + "expected the scene path of a UI object";
        } else if (kind == "touch") {
            e.kind = InputEvent::Kind::Touch;
            if (!(in >> e.finger)) return where + "expected a finger number";
            if (!(in >> word)) return where + "expected down, move or up";
            // The action helper does not know move, so it is handled first.
            if (word == "move") e.action = InputEvent::Action::Move;
            else if (!action(word, false)) return where + "expected down, move or up";
            if (e.action != InputEvent::Action::Up) {
                double x, y;
                if (!readNumber(in, x) || !readNumber(in, y)) return where + "expected pixel X Y";
                if (!inRange(x) || !inRange(y)) return where + "pixel X Y out of range" + kValueRange;
                e.vector = Vec2(float(x), float(y));
            } else {
                double x, y;
                if (readNumber(in, x) && readNumber(in, y)) {
                    if (!inRange(x) || !inRange(y)) return where + "pixel X Y out of range" + kValueRange;
                    e.vector = Vec2(float(x), float(y));
                }
                else e.value = -1;  // lift where it is
            }
        } else if (kind == "pad") {
            in >> word;
            if (word == "axis") {
                e.kind = InputEvent::Kind::PadAxis;
                if (!(in >> e.name)) return where + "expected pad axis NAME VALUE";
                auto axis = gamepadAxisFromName(e.name);
                if (!axis)
                    return where + "unknown pad axis \"" + e.name + "\" (LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger)";
                e.padAxis = *axis;
                double v;
                // Stick and trigger values have their own limit of 1, tighter than the one for
                // axis overrides.
                if (!readNumber(in, v) || !std::isfinite(v) || std::fabs(v) > 1)
                    return where + "expected a pad axis value from -1 to 1";
                e.value = float(v);
            } else {
                // A pad button is an ordinary key event: "pad button 3 press" becomes a press of
                // GamepadButton3 and takes the same path in apply as a keyboard key.
                e.kind = InputEvent::Kind::Key;
                int index;
                if (word != "button" || !(in >> index)) return where + "expected pad button N or pad axis NAME VALUE";
                // Checked before the conversion, because gamepadButton adds the index to the first
                // button without a check and would land on another enum value.
                if (index < 0 || index >= kGamepadButtonCount) return where + "gamepad button out of range";
                e.key = gamepadButton(index);
                if (!(in >> word) || !action(word, true)) return where + "expected down, up or press";
            }
        } else if (kind == "screenshot") {
            e.kind = InputEvent::Kind::Screenshot;
            if (!(in >> e.name)) return where + "expected a screenshot name";
            for (char c : e.name)
                if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
                    return where + "a screenshot name may hold letters, digits, '_' and '-' only";
        } else if (kind == "quit") {
            e.kind = InputEvent::Kind::Quit;
        } else {
            return where + "unknown event \"" + kind + "\"";
        }
        std::string extra;
        if (e.kind != InputEvent::Kind::Click && (in >> extra)) return where + "unexpected \"" + extra + "\"";
        out.push_back(std::move(e));
    }
    // Lines may come in any order of time. The sort is stable, so events with equal times play in
    // the order they were written, such as a key's down before its up. It covers all of out,
    // including events the caller had there before.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return {};
}

std::string ScriptedInput::parseFile(const std::string& file, std::vector<InputEvent>& out) {
    std::string text;
    // The file name also serves as the label, so read errors and parse errors both start with it.
    if (auto error = files::read(file, text); !error.empty()) return file + ": " + error;
    return parse(text, file, out);
}

void ScriptedInput::append(std::vector<InputEvent> more) {
    events_.insert(events_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    // Sorts only from next_ on. Moving played events across the cursor could repeat some and skip
    // others. An added event whose time has already passed lands at the front of the waiting part
    // and plays on the next apply.
    std::stable_sort(events_.begin() + std::ptrdiff_t(next_), events_.end(),
                     [](auto& a, auto& b) { return a.time < b.time; });
}

void ScriptedInput::attach(EngineCore& engine) {
    // The hook keeps this pointer and a reference to the engine, so this object must stay at its
    // address, and both must stay alive, for as long as the hook can run.
    engine.inputHooks().push_back([this, &engine] { apply(engine, engine.clock().unscaledTime); });
}

// Expects InputState::beginFrame to have run since the previous call, and before this one in the
// frame; otherwise presses would linger or be wiped before game code sees them.
void ScriptedInput::apply(EngineCore& engine, double time) {
    InputState& input = InputState::of(engine);
    // Releases come before new events, and exchange empties the list first. A press recorded below
    // therefore waits for the next call, which keeps the key down for one frame.
    for (KeyCode k : std::exchange(releaseNextFrame_, {})) input.setKey(k, false);
    for (auto& b : std::exchange(buttonsReleaseNextFrame_, {})) input.setButtonOverride(b, false);
    // The small tolerance absorbs rounding in the clock: an event at 0.5 still plays when the time
    // reads 0.4999999. After a long frame, all the events that came due play together.
    while (next_ < events_.size() && events_[next_].time <= time + 1e-6) {
        const InputEvent& e = events_[next_++];
        switch (e.kind) {
            case InputEvent::Kind::Key:
                if (e.action == InputEvent::Action::Press) {
                    input.setKey(e.key, true);
                    // Remembered so that the next call sends the matching release.
                    releaseNextFrame_.push_back(e.key);
                } else {
                    input.setKey(e.key, e.action == InputEvent::Action::Down);
                }
                break;
            case InputEvent::Kind::Mouse: input.addMouseDelta(e.vector); break;
            // Stays in force until a later event sets the same axis again; a script ends it with a
            // value of 0.
            case InputEvent::Kind::Axis: input.setAxisOverride(e.name, e.value); break;
            case InputEvent::Kind::PadAxis: input.setGamepadAxis(e.padAxis, e.value); break;
            case InputEvent::Kind::Button:
                if (e.action == InputEvent::Action::Press) {
                    input.setButtonOverride(e.name, true);
                    buttonsReleaseNextFrame_.push_back(e.name);
                } else {
                    input.setButtonOverride(e.name, e.action == InputEvent::Action::Down);
                }
                break;
            case InputEvent::Kind::Click: input.requestClick(e.name); break;
            case InputEvent::Kind::Touch:
                if (e.action == InputEvent::Action::Down) input.touchDown(e.finger, e.vector);
                else if (e.action == InputEvent::Action::Move) input.touchMove(e.finger, e.vector);
                else {
                    Vec2 at = e.vector;
                    if (e.value < 0)
                        for (auto& t : input.touches())
                            if (t.fingerId == e.finger) at = t.position;
                    input.touchUp(e.finger, at);
                }
                break;
            // Only queued here, like clicks; whoever takes the requests from InputState carries
            // them out.
            case InputEvent::Kind::Screenshot: input.requestScreenshot(e.name); break;
            // The break leaves only the switch, so other events due in this call still play after
            // quit.
            case InputEvent::Kind::Quit: engine.quit(); break;
        }
    }
}

}  // namespace sb
