#pragma once
// An animation controller: named parameters (bools and triggers), clips of keyframed local
// position, rotation (Euler degrees) and scale tracks on paths below the animated object, and
// states, each playing a clip, joined by transitions on the parameters. A JSON asset under
// content/, for example content/animations/Creature.json:
//
//   { "parameters": [ { "name": "isChasing", "type": "bool" }, { "name": "doRoar", "type": "trigger" } ],
//     "clips": {
//       "Walk": { "length": 1.0, "loop": true, "tracks": [
//         { "path": "LegL", "property": "rotation", "keys": [[0, [25, 0, 0]], [0.5, [-25, 0, 0]], [1, [25, 0, 0]]] } ] },
//       "Roar": { "length": 1.5, "loop": false, "tracks": [ ... ] } },
//     "states": [ { "name": "Walk", "clip": "Walk" }, { "name": "Roar", "clip": "Roar", "speed": 1 } ],
//     "transitions": [
//       { "from": "*", "to": "Roar", "when": { "doRoar": true }, "fade": 0.1 },
//       { "from": "Roar", "to": "Walk", "exitTime": 1.0 } ] }
//
// The first state is where the controller starts. A transition fires when every condition in
// "when" holds (a trigger holds while set, and is used up by the transition) and, with
// "exitTime", once the state has played that many lengths of its clip. "from": "*" is any state
// but the target. "fade" is the cross-fade in seconds (0.15 unless given).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/FieldTraits.h"
#include "engine/data/Json.h"

namespace sb {

enum class AnimProperty { Position, Rotation, Scale };

struct AnimTrack {
    std::string path;  // names below the animated object joined by '/'; "" is the object itself
    AnimProperty property = AnimProperty::Position;
    std::vector<float> times;
    std::vector<Vec3> values;     // position and scale
    std::vector<Quat> rotations;  // rotation
    Vec3 sampleVector(float t) const;
    Quat sampleRotation(float t) const;
};

struct AnimClip {
    std::string name;
    float length = 1;
    bool loop = true;
    std::vector<AnimTrack> tracks;
};

struct AnimParameter {
    std::string name;
    bool trigger = false;
    bool defaultValue = false;
};

struct AnimCondition {
    int parameter = 0;
    bool value = true;
};

struct AnimState {
    std::string name;
    int clip = -1;  // none: the animated transforms rest
    float speed = 1;
};

struct AnimTransition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    std::optional<float> exitTime;
    float fade = 0.15f;
};

class AnimatorController : public Resource {
public:
    std::vector<AnimParameter> parameters;
    std::vector<AnimClip> clips;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;

    int parameterIndex(std::string_view name) const;
    int stateIndex(std::string_view name) const;

    // Reads a controller file's JSON; returns an error naming the part at fault, empty on success.
    static std::string read(const Json& j, AnimatorController& out);
};

}  // namespace sb
