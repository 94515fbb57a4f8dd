/*
 * Turns a controller's JSON into checked, index-linked data and samples its keyframed tracks.
 * read() goes through parameters, clips, states and transitions in that order, because states name
 * clips and transitions name states and parameters, and each name becomes an index as it is read.
 * The small readers throw Bad with the place at fault, and read() turns that into its returned
 * error text. The checks made here are what let the animator index, divide and interpolate without
 * testing again.
 */
#include "engine/render/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/data/Assets.h"

namespace sb {

namespace {
// Needs one time per value, in rising order. Times outside the keys give the first or last value,
// so a track holds its ends rather than extrapolating.
template <class T, class Mix>
T sample(const std::vector<float>& times, const std::vector<T>& values, float t, Mix mix) {
    if (values.empty()) return T{};
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    // The two returns above guarantee a key on each side, so i - 1 and i are both valid. With
    // times 0, 0.5, 1 and values 10, 20, 40, t = 0.6 gives i = 2, f = 0.2 and a result of 24.
    size_t i = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    float span = times[i] - times[i - 1];
    // Two keys at the same time would divide by zero, so the later one is taken instead.
    float f = span > 0 ? (t - times[i - 1]) / span : 1.0f;
    return mix(values[i - 1], values[i], f);
}
}  // namespace

// Reads values, which readTrack() fills only for position and scale. A track without them yields a
// default vector.
Vec3 AnimTrack::sampleVector(float t) const {
    return sample(times, values, t, [](const Vec3& a, const Vec3& b, float f) { return a + (b - a) * f; });
}

// Rotations are blended along the arc between the two keys, as mixing their components directly
// would not keep unit length.
Quat AnimTrack::sampleRotation(float t) const {
    return sample(times, rotations, t, [](const Quat& a, const Quat& b, float f) { return math::slerp(a, b, f); });
}

// Exact match, first hit. The -1 serves read() in two ways: to catch unknown names and to confirm
// that a new name is not yet taken.
int AnimatorController::parameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

int AnimatorController::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

namespace {
// A type of its own for faults in the file's content; its message already names the place, such as
// "states[1].clip".
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

float number(const Json& j, const std::string& where) {
    if (!j.is_number()) throw Bad(where + ": expected a number, got " + jsonKindName(j));
    float v = j.get<float>();
    // Tested after the conversion to float, so a number too large for a float is refused as well.
    if (!std::isfinite(v)) throw Bad(where + ": expected a finite number");
    return v;
}

std::string text(const Json& j, const std::string& where) {
    // Empty names are refused with the same message as a wrong type. A missing field arrives here
    // as null and ends the same way.
    if (!j.is_string() || j.get<std::string>().empty()) throw Bad(where + ": expected a name");
    return j.get<std::string>();
}

bool flag(const Json& j, const std::string& where) {
    if (!j.is_boolean()) throw Bad(where + ": expected true or false, got " + jsonKindName(j));
    return j.get<bool>();
}

Vec3 vector3(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) throw Bad(where + ": expected [x, y, z], got " + j.dump());
    return {number(j[0], where), number(j[1], where), number(j[2], where)};
}

// Refusing unknown fields makes a misspelt "exittime" an error instead of a setting silently
// ignored. It also proves that j is an object, which the lookups after each call rely on.
void onlyKeys(const Json& j, const std::string& where, std::initializer_list<const char*> keys) {
    if (!j.is_object()) throw Bad(where + ": expected an object, got " + jsonKindName(j));
    for (auto& item : j.items()) {
        const std::string& k = item.key();
        if (std::find_if(keys.begin(), keys.end(), [&](const char* n) { return k == n; }) == keys.end())
            throw Bad(where + ": unknown field \"" + k + "\"");
    }
}

// lastKey is shared by all tracks of a clip and only ever grows, so it ends as the latest key time
// among them.
AnimTrack readTrack(const Json& j, const std::string& where, float& lastKey) {
    onlyKeys(j, where, {"path", "property", "keys"});
    AnimTrack t;
    if (!j.contains("path") || !j["path"].is_string()) throw Bad(where + ": \"path\" must be a string");
    t.path = j["path"].get<std::string>();
    // A missing property becomes "", which matches none of the three names and falls through to
    // the error.
    std::string property = j.contains("property") ? text(j["property"], where + ".property") : "";
    if (property == "position") t.property = AnimProperty::Position;
    else if (property == "rotation") t.property = AnimProperty::Rotation;
    else if (property == "scale") t.property = AnimProperty::Scale;
    else throw Bad(where + ".property: expected \"position\", \"rotation\" or \"scale\"");
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
        throw Bad(where + ".keys: expected a list of [time, [x, y, z]]");
    for (size_t i = 0; i < j["keys"].size(); ++i) {
        const Json& k = j["keys"][i];
        std::string at = where + ".keys[" + std::to_string(i) + "]";
        if (!k.is_array() || k.size() != 2) throw Bad(at + ": expected [time, [x, y, z]]");
        float time = number(k[0], at);
        // Strictly rising times are what sample() needs for its search, so keys at 0, 0.5, 0.5 are
        // refused at the third.
        if (time < 0 || (!t.times.empty() && time <= t.times.back()))
            throw Bad(at + ": key times must start at 0 or later and rise");
        Vec3 v = vector3(k[1], at);
        t.times.push_back(time);
        // Just one of the two lists is filled, in step with times. Angles become quaternions here,
        // once, so sampling need not convert them.
        if (t.property == AnimProperty::Rotation) t.rotations.push_back(math::euler(v));
        else t.values.push_back(v);
    }
    lastKey = std::max(lastKey, t.times.back());
    return t;
}
}  // namespace

std::string AnimatorController::read(const Json& j, AnimatorController& out) {
    try {
        onlyKeys(j, "controller", {"parameters", "clips", "states", "transitions"});
        // Everything is built in a local controller, so a file with an error leaves out as it was.
        AnimatorController c;
        if (j.contains("parameters")) {
            if (!j["parameters"].is_array()) throw Bad("parameters: expected a list");
            for (size_t i = 0; i < j["parameters"].size(); ++i) {
                const Json& p = j["parameters"][i];
                std::string where = "parameters[" + std::to_string(i) + "]";
                onlyKeys(p, where, {"name", "type", "default"});
                AnimParameter param;
                // value() supplies null for an absent field, which text() then rejects, so
                // required names need no separate check.
                param.name = text(p.value("name", Json()), where + ".name");
                std::string type = text(p.value("type", Json()), where + ".type");
                if (type != "bool" && type != "trigger") throw Bad(where + ".type: expected \"bool\" or \"trigger\"");
                param.trigger = type == "trigger";
                if (p.contains("default")) param.defaultValue = flag(p["default"], where + ".default");
                // Checked before the push, or the parameter would find itself.
                if (c.parameterIndex(param.name) >= 0) throw Bad(where + ": a second parameter \"" + param.name + "\"");
                c.parameters.push_back(param);
            }
        }
        if (j.contains("clips")) {
            if (!j["clips"].is_object()) throw Bad("clips: expected an object of clips by name");
            for (auto& [name, clip] : j["clips"].items()) {
                std::string where = "clips." + name;
                onlyKeys(clip, where, {"length", "loop", "tracks"});
                AnimClip a;
                a.name = name;
                if (clip.contains("loop")) a.loop = flag(clip["loop"], where + ".loop");
                float lastKey = 0;
                if (clip.contains("tracks")) {
                    if (!clip["tracks"].is_array()) throw Bad(where + ".tracks: expected a list");
                    for (size_t i = 0; i < clip["tracks"].size(); ++i)
                        a.tracks.push_back(readTrack(clip["tracks"][i], where + ".tracks[" + std::to_string(i) + "]", lastKey));
                }
                // Without a length the clip ends at its last key. A longer one, say 1.5 with keys
                // up to 1, holds the last values for the remaining half second; a shorter one cuts
                // off the later keys.
                a.length = clip.contains("length") ? number(clip["length"], where + ".length") : lastKey;
                // This also catches a clip with neither tracks nor a length, where lastKey is
                // still 0. The animator divides by the length, so 0 must not get through.
                if (a.length <= 0) throw Bad(where + ".length: must be more than 0");
                c.clips.push_back(std::move(a));
            }
        }
        auto clipIndex = [&](const std::string& name) {
            for (size_t i = 0; i < c.clips.size(); ++i)
                if (c.clips[i].name == name) return int(i);
            return -1;
        };
        // The animator starts in state 0, so there has to be one.
        if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
            throw Bad("states: expected a list of at least one state");
        for (size_t i = 0; i < j["states"].size(); ++i) {
            const Json& s = j["states"][i];
            std::string where = "states[" + std::to_string(i) + "]";
            onlyKeys(s, where, {"name", "clip", "speed"});
            AnimState state;
            state.name = text(s.value("name", Json()), where + ".name");
            // A state of that name could never be told apart from the wildcard in a transition's
            // "from".
            if (state.name == "*") throw Bad(where + ".name: \"*\" stands for any state");
            if (c.stateIndex(state.name) >= 0) throw Bad(where + ": a second state \"" + state.name + "\"");
            // Without a clip the index stays -1, and the animator shows the rest pose in this
            // state.
            if (s.contains("clip")) {
                std::string clip = text(s["clip"], where + ".clip");
                state.clip = clipIndex(clip);
                if (state.clip < 0) throw Bad(where + ".clip: no clip \"" + clip + "\"");
            }
            if (s.contains("speed")) state.speed = number(s["speed"], where + ".speed");
            c.states.push_back(state);
        }
        if (j.contains("transitions")) {
            if (!j["transitions"].is_array()) throw Bad("transitions: expected a list");
            for (size_t i = 0; i < j["transitions"].size(); ++i) {
                const Json& t = j["transitions"][i];
                std::string where = "transitions[" + std::to_string(i) + "]";
                onlyKeys(t, where, {"from", "to", "when", "exitTime", "fade"});
                AnimTransition tr;
                std::string from = text(t.value("from", Json()), where + ".from");
                // For "*" the index keeps its default of -1, the mark for any state. A "to" of "*"
                // is refused below, as no state can have that name.
                if (from != "*") {
                    tr.from = c.stateIndex(from);
                    if (tr.from < 0) throw Bad(where + ".from: no state \"" + from + "\"");
                }
                std::string to = text(t.value("to", Json()), where + ".to");
                tr.to = c.stateIndex(to);
                if (tr.to < 0) throw Bad(where + ".to: no state \"" + to + "\"");
                if (t.contains("when")) {
                    if (!t["when"].is_object()) throw Bad(where + ".when: expected an object of parameter values");
                    for (auto& [name, value] : t["when"].items()) {
                        int p = c.parameterIndex(name);
                        if (p < 0) throw Bad(where + ".when: no parameter \"" + name + "\"");
                        bool v = flag(value, where + ".when." + name);
                        // A trigger is a one-time signal that firing clears, so waiting for it to
                        // be unset is not allowed.
                        if (c.parameters[size_t(p)].trigger && !v)
                            throw Bad(where + ".when." + name + ": a trigger can only be waited for (true)");
                        tr.conditions.push_back({p, v});
                    }
                }
                if (t.contains("exitTime")) {
                    tr.exitTime = number(t["exitTime"], where + ".exitTime");
                    // 0 is allowed and lets the transition fire as soon as its other conditions
                    // hold.
                    if (*tr.exitTime < 0) throw Bad(where + ".exitTime: must be 0 or more");
                }
                if (t.contains("fade")) {
                    tr.fade = number(t["fade"], where + ".fade");
                    // Likewise 0 is valid here and means a straight cut.
                    if (tr.fade < 0) throw Bad(where + ".fade: must be 0 or more");
                }
                // An empty condition list counts as holding, so without an exitTime such a
                // transition would fire as soon as its state was entered.
                if (tr.conditions.empty() && !tr.exitTime)
                    throw Bad(where + ": needs \"when\" conditions or an \"exitTime\"");
                c.transitions.push_back(std::move(tr));
            }
        }
        out = std::move(c);
    } catch (const Bad& e) {
        return e.what();
    } catch (const std::exception& e) {
        // Errors thrown by the JSON library or the standard library become a returned message too,
        // so the caller handles one kind of failure.
        return e.what();
    }
    return {};
}

static JsonAssetLoader<AnimatorController> controllerLoader(&AnimatorController::read);

}  // namespace sb
